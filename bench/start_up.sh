#!/usr/bin/env bash
# Start-up to the first frame under a virtual X server: starts Xvfb on a free display and runs
# bench_StartUpBench there (the program and a bare SDL2 window program, ten starts each).
#   bench/start_up.sh <build dir> [benchmark options]
set -u
build="${1:-build}"
shift || true
program="$build/bench/bench_StartUpBench"
[ -x "$program" ] || { echo "no $program"; exit 1; }
display=""
for n in $(seq 140 180); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X${display#:} ] && break; sleep 0.1; done
DISPLAY="$display" "$program" "$@"
