#!/usr/bin/env bash
# Idle CPU of the CAD view's input loop under the SDL back end: starts a virtual X server, runs
# bench_ViewIdle (six seconds of TrackMouseInView with no input) and samples the process's CPU
# time from /proc over four seconds in the middle. Prints the share of one core and fails when
# it reaches 2 %.
#   bench/view_idle_cpu.sh <build dir>
set -u
build="${1:-build}"
program="$build/bench/bench_ViewIdle"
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

export DISPLAY="$display" SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
"$program" > /tmp/vumo-idle-bench.$$ 2>&1 &
pid=$!
ticks() { awk '{print $14 + $15}' /proc/$pid/stat; }
sleep 1.5
a=$(ticks)
sleep 4
b=$(ticks)
wait $pid
cat /tmp/vumo-idle-bench.$$
rm -f /tmp/vumo-idle-bench.$$
hz=$(getconf CLK_TCK)
share=$(awk -v d=$((b - a)) -v hz="$hz" 'BEGIN { printf "%.2f", 100 * d / (4 * hz) }')
echo "idle CPU over 4 s from /proc: $share % of one core"
awk -v s="$share" 'BEGIN { exit !(s < 2) }'
