#!/usr/bin/env bash
# Times CI as a small machine runs it: clones the current commit afresh and runs .ci/run pinned to
# two cores (taskset) with an empty compiler cache, then once more in a second fresh clone in
# another folder, with the cache that the first run left. Prints both times and the machine's load.
#
#   bash scripts/ci-time.sh
#
# VUMO_CI_CORES (0,1) the cores to pin to; VUMO_CI_KEEP=1 keeps the clones; VUMO_CI_CACHE a
# compiler cache folder that an earlier run filled: then only the warm run is made, with it.
set -euo pipefail
# The run takes an hour or more: it runs from a copy of this script, so that editing the checkout
# meanwhile cannot change what it does.
if [ -z "${VUMO_CI_ROOT:-}" ]; then
  root=$(cd "$(dirname "$0")/.." && pwd)
  copy=$(mktemp /tmp/vumo-ci-time-script-XXXXXX)
  cp "$0" "$copy"
  VUMO_CI_ROOT=$root exec bash "$copy" "$@"
fi
cd "$VUMO_CI_ROOT"
cores=${VUMO_CI_CORES:-0,1}
work=$(mktemp -d /tmp/vumo-ci-time-XXXXXX)
commit=$(git rev-parse HEAD)
export CCACHE_DIR="${VUMO_CI_CACHE:-$work/ccache}"
mkdir -p "$CCACHE_DIR"

# One run in a fresh clone; its log lies beside it.
run() {
  local dir=$1 start status=0
  git clone -q --no-local . "$dir"
  git -C "$dir" checkout -q "$commit"
  start=$(date +%s)
  taskset -c "$cores" "$dir/.ci/run" >"$dir.log" 2>&1 || status=$?
  elapsed=$(($(date +%s) - start))
  # What the build spent its time on, and what the compiler cache gave.
  cp "$dir/build-test/.ninja_log" "$dir.ninja_log" 2>/dev/null || true
  ccache -s >"$dir.ccache" 2>&1 || true
  ccache -z >/dev/null 2>&1 || true
  if [ "${VUMO_CI_KEEP:-0}" != 1 ]; then rm -rf "$dir"; fi
  if [ $status -ne 0 ]; then
    echo "CI failed after ${elapsed} s (exit $status): see $dir.log"
    exit 1
  fi
}

minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }
echo "commit $commit on cores $cores; load at the start $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -z "${VUMO_CI_CACHE:-}" ]; then
  run "$work/cold"
  echo "cold compiler cache: $(minutes "$elapsed"); load now $(cut -d' ' -f1-3 /proc/loadavg)"
fi
run "$work/warm"
echo "warm compiler cache: $(minutes "$elapsed"); load now $(cut -d' ' -f1-3 /proc/loadavg)"
echo "cache hits of the warm run: $(grep -m1 'Hits:' "$work/warm.ccache" | tr -s ' ')"
echo "logs in $work (each run's .log, .ninja_log and .ccache)"
