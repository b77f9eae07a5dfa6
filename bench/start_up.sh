#!/usr/bin/env bash
# Start-up to the first frame under a virtual X server: runs bench_StartUpBench there (the
# program and a bare SDL2 window program, ten starts each).
#   bench/start_up.sh <build dir> [benchmark options]
set -u
build="${1:-build}"
shift || true
program="$build/bench/bench_StartUpBench"
[ -x "$program" ] || { echo "no $program"; exit 1; }
# shellcheck source=scripts/virtual_display.sh
. "$(dirname "$0")/../scripts/virtual_display.sh"
start_virtual_display || exit 1
trap stop_virtual_display EXIT
"$program" "$@"
