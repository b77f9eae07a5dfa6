#!/usr/bin/env bash
# What the program costs while the user only reads: its real SDL window under a virtual X server,
# left alone on the start screen, in the CAD view, in an open menu (File) and in an open dialog
# (Extras, Screen colours), each sampled from /proc for a while, and a bare SDL window
# (bench_bare_window) in the same run. Prints the share of one core (of the whole process and of
# its main thread, which runs the input loops; SDL's audio thread runs beside it once a sound was
# played) and the main thread's wake-ups per second; fails when one of the program's reaches 1 %.
#   bench/idle_cpu.sh <program folder> <bench_bare_window> [seconds, default 30]
# Needs Xvfb and xdotool; with IDLE_SHOTS=<folder> (and imagemagick) it keeps a screenshot of
# each state. The pointer positions are those of the English interface in the program's first
# 800 x 600 window.
set -u
folder="${1:?program folder}"
bare="${2:?bench_bare_window}"
seconds="${3:-30}"
[ -x "$folder/vumo" ] || { echo "no $folder/vumo"; exit 1; }
[ -x "$bare" ] || { echo "no $bare"; exit 1; }
# shellcheck source=scripts/virtual_display.sh
. "$(dirname "$0")/../scripts/virtual_display.sh"
start_virtual_display || exit 1
trap stop_virtual_display EXIT
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0

work=$(mktemp -d)
cp -r "$folder"/. "$work"/
rm -f "$work"/*.LCK
hz=$(getconf CLK_TCK)
failed=0

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
main_ticks() { awk '{print $14 + $15}' "/proc/$1/task/$1/stat"; }
wakes() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }
# measure NAME PID LIMIT: samples the process for the set time and prints its line.
measure() {
  local a m w b n v share mainShare rate
  a=$(ticks "$2"); m=$(main_ticks "$2"); w=$(wakes "$2")
  sleep "$seconds"
  b=$(ticks "$2"); n=$(main_ticks "$2"); v=$(wakes "$2")
  share=$(awk -v d=$((b - a)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * d / (s * hz) }')
  mainShare=$(awk -v d=$((n - m)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * d / (s * hz) }')
  rate=$(awk -v d=$((v - w)) -v s="$seconds" 'BEGIN { printf "%.0f", d / s }')
  printf '%-14s %6s %% of one core (main thread %5s %%)  %6s wake-ups/s\n' "$1" "$share" "$mainShare" "$rate"
  if [ -n "$3" ] && ! awk -v s="$share" -v l="$3" 'BEGIN { exit !(s < l) }'; then failed=1; fi
}
shot() { [ -n "${IDLE_SHOTS:-}" ] && mkdir -p "$IDLE_SHOTS" && import -window "$window" "$IDLE_SHOTS/$1.png"; }
click() {
  xdotool mousemove --window "$window" "$1" "$2"; sleep 0.1
  xdotool mousedown 1; sleep 0.08; xdotool mouseup 1; sleep 0.5
}

(cd "$work" && exec ./vumo >"$work/out.txt" 2>&1) &
pid=$!
window=""
for _ in $(seq 200); do
  window=$(xdotool search --classname '^vumo$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear"; cat "$work/out.txt"; kill $pid; exit 1; }
sleep 3
shot start-screen
measure "start screen" $pid 1
click 626 133          # the start screen's close box
xdotool mousemove --window "$window" 300 300; sleep 1
shot cad-view
measure "CAD view" $pid 1
click 49 10            # File
shot menu
measure "menu" $pid 1
xdotool key --window "$window" Escape; sleep 1
click 546 10           # Extras
click 594 49           # Screen colours
sleep 1
shot dialog
measure "dialog" $pid 1
kill $pid; wait $pid 2>/dev/null

"$bare" &
barePid=$!
sleep 2
measure "bare window" $barePid ""
kill $barePid; wait $barePid 2>/dev/null
rm -rf "$work"
exit $failed
