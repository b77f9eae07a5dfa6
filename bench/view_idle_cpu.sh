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
# shellcheck source=scripts/virtual_display.sh
. "$(dirname "$0")/../scripts/virtual_display.sh"
start_virtual_display || exit 1
trap stop_virtual_display EXIT

export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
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
