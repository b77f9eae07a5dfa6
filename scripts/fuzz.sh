#!/usr/bin/env bash
# Runs the libFuzzer targets (fuzz/) for a fixed time each, as many at once as there are cores,
# each starting from its seeds and the inputs that once found faults. Fails when any target finds
# a crash, a sanitizer report, a hang or a leak; the input that did it is kept as
# <name>-crash-... in the output folder. The targets are built with the tests
# (scripts/build-test.sh).
#
#   bash scripts/fuzz.sh [target ...]
#
# VUMO_FUZZ_SECONDS (10) the time per target, VUMO_FUZZ_JOBS (the cores) the targets run at once,
# VUMO_FUZZ_OUT the output folder (a new temporary one), VUMO_FUZZ_BUILD the build folder
# (build-test; it is built first unless it is given).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${VUMO_FUZZ_SECONDS:-10}
jobs=${VUMO_FUZZ_JOBS:-$(nproc)}
out=${VUMO_FUZZ_OUT:-$(mktemp -d /tmp/vumo-fuzz-run-XXXXXX)}
mkdir -p "$out"
if [ -z "${VUMO_FUZZ_BUILD:-}" ]; then
  bash scripts/build-test.sh
fi
build=${VUMO_FUZZ_BUILD:-build-test}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then mapfile -t targets <"$build/fuzz/targets.txt"; fi

# One target: its corpus starts as a copy of the seeds and of the inputs that once found faults
# (fuzz/regressions/<name>/); the committed folders stay as they are.
run_one() {
  local name=$1 corpus="$out/$1.corpus"
  rm -rf "$corpus" && mkdir -p "$corpus"
  for d in "fuzz/seeds/$name" "fuzz/regressions/$name"; do
    if [ -d "$d" ]; then cp -r "$d/." "$corpus/"; fi
  done
  local status=0
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 \
    -max_len=131072 -print_final_stats=1 -artifact_prefix="$out/$name-" "$corpus" \
    >"$out/$name.log" 2>&1 || status=$?
  local runs cov
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/$name.log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$out/$name.log" | tail -1 | grep -o '[0-9]*$' || true)
  if [ "$status" -eq 0 ]; then
    echo "fuzz $name: ok, ${runs:-?} inputs, coverage ${cov:-?}"
  else
    echo "fuzz $name: FINDING (exit $status), see $out/$name.log"
    grep -m1 -A12 'ERROR:\|runtime error\|==ERROR\|deadly signal\|timeout' "$out/$name.log" || tail -20 "$out/$name.log"
    ls "$out/$name-"* 2>/dev/null || true
    return 1
  fi
}
export -f run_one
export out seconds build

failed=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}' || failed=1
if [ $failed -ne 0 ]; then
  echo "fuzzing found faults (logs and inputs in $out)"
  exit 1
fi
echo "fuzzing found nothing in ${#targets[@]} targets ($seconds s each)"
