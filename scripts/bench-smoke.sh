#!/usr/bin/env bash
# Runs every benchmark program once as a smoke test: of each benchmark it runs the first size it
# lists (the smallest) for as few iterations as the benchmark allows, so that a benchmark whose own
# check fails (its outputs differ before timing, a sanitizer report, a crash) fails CI. Times mean
# nothing here: the build is the sanitizer build. A program that is still running after its time
# is stopped there: what it ran until then counts (most check their outputs first), and it is
# named as stopped; the sizes that take minutes under the sanitizers are not waited for.
#
#   bash scripts/bench-smoke.sh [program ...]      (programs by their source name: ContourBench)
#
# VUMO_BENCH_BUILD the build folder (build-test), VUMO_BENCH_JOBS the programs run at once (the
# cores), VUMO_BENCH_SECONDS the time one program may take (10).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VUMO_BENCH_BUILD:-build-test}
jobs=${VUMO_BENCH_JOBS:-$(nproc)}
seconds=${VUMO_BENCH_SECONDS:-10}
out=$(mktemp -d /tmp/vumo-bench-smoke-XXXXXX)

programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for src in bench/*.cpp; do programs+=("$(basename "$src" .cpp)"); done
fi

# One program: the first listed instance of each benchmark (its smallest size), in one run.
run_one() {
  local name=$1 program="$build/bench/bench_$1" log="$out/$1.log"
  if [ ! -x "$program" ]; then
    echo "bench $name: not built ($program)"
    return 1
  fi
  local list filter status=0 start
  list=$("$program" --benchmark_list_tests 2>"$log") || { echo "bench $name: cannot list its benchmarks"; cat "$log"; return 1; }
  # The first instance of each benchmark; its name is matched whole.
  filter=$(printf '%s\n' "$list" | awk -F/ '!seen[$1]++' | sed 's/[][\\.^$*+?(){}|]/\\&/g' |
           paste -sd'|')
  start=$(date +%s)
  # A program that does not end within a few seconds of its SIGTERM is killed and fails: a hang
  # must not hold CI until its own limit.
  local run=(timeout -k 5 "$seconds" "$program" "--benchmark_filter=^($filter)\$" --benchmark_min_time=0
             --benchmark_repetitions=1)
  if [ "$name" = StartUpBench ] || [ "$name" = ViewIdle ]; then
    # The start-up and idle-view benchmarks open windows: they run under a virtual X server of
    # their own, started and stopped here as the window tests do it, without the leak check, as
    # the window tests run the program (the display's system libraries keep allocations of their
    # own to the end).
    (
      . scripts/virtual_display.sh
      start_virtual_display || exit 1
      trap stop_virtual_display EXIT
      ASAN_OPTIONS=detect_leaks=0 "${run[@]}"
    ) >>"$log" 2>&1 || status=$?
  else
    "${run[@]}" >>"$log" 2>&1 || status=$?
  fi
  local spent=$(($(date +%s) - start))
  local count
  count=$(printf '%s\n' "$list" | awk -F/ '!seen[$1]++' | wc -l)
  if grep -q 'ERROR OCCURRED\|ERROR: AddressSanitizer\|runtime error' "$log"; then
    [ $status -eq 0 ] || [ $status -eq 124 ] && status=1
  fi
  if [ $status -eq 137 ]; then
    echo "bench $name: FAILED, it did not end on SIGTERM after $seconds s and was killed, see $log"
    tail -20 "$log"
    return 1
  elif [ $status -eq 0 ]; then
    echo "bench $name: ok ($count benchmarks, $spent s)"
  elif [ $status -eq 124 ]; then
    echo "bench $name: ok so far, stopped after $seconds s ($(grep -cE "^($filter) " "$log") of $count benchmarks done)"
  else
    echo "bench $name: FAILED (exit $status, $spent s), see $log"
    grep -m5 'ERROR OCCURRED\|ERROR:\|runtime error' "$log" || tail -20 "$log"
    return 1
  fi
}
export -f run_one
export build out seconds

failed=0
printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}' || failed=1
if [ $failed -ne 0 ]; then
  echo "a benchmark failed its smoke run (logs in $out)"
  exit 1
fi
echo "every benchmark ran once (${#programs[@]} programs; logs in $out)"
