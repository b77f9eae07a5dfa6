#!/usr/bin/env bash
# Starts the real program with its SDL window under a virtual X server, waits until it has drawn
# its screen, then ends it and expects a clean end with exit code 0.
#   window_smoke.sh <program folder> menu       Alt+S opens the start group, a click on its Exit entry,
#                                               "J" answers the quit question
#   window_smoke.sh <program folder> close      the window is asked to close (the close message)
# With a reference picture as third argument the main screen is first compared with it, pixel for
# pixel, with the pointer resting at (300, 300) over the view (tests/frame/MainScreenTest.cpp
# draws the same screen headless and keeps the reference).
set -u
program_dir="$1"
how="${2:-close}"
reference="${3:-}"
work=$(mktemp -d)
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$program_dir"/. "$work"/
rm -f "$work"/*.LCK

# Xvfb picks a free display itself and says which (several runs may start at once).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "the virtual X server did not start"; exit 1; }
display=":$(head -1 "$work/display")"

export DISPLAY="$display" ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy
"$work/vumo" >"$work/out.txt" 2>&1 &
pid=$!
window=""
for _ in $(seq 200); do
  window=$(timeout 10 xdotool search --classname '^vumo$' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear"; cat "$work/out.txt"; kill -9 $pid; exit 1; }

# The window has drawn its screen when it shows more than a handful of colours.
colours=0
for _ in $(seq 150); do
  timeout 10 import -window "$window" "$work/screen.png" 2>/dev/null
  colours=$(convert "$work/screen.png" -format '%k' info: 2>/dev/null || echo 0)
  [ "${colours:-0}" -gt 8 ] && break
  sleep 0.2
done
[ "${colours:-0}" -gt 8 ] || { echo "the window shows only $colours colours"; kill -9 $pid; exit 1; }
sleep 2.5 # the start wait

if [ -n "$reference" ]; then
  timeout 10 xdotool mousemove --window "$window" 300 300
  sleep 1
  timeout 10 import -window "$window" "$work/screen.png"
  differing=$(compare -metric AE "$reference" "$work/screen.png" "$work/diff.png" 2>&1 >/dev/null)
  if [ "$differing" != 0 ]; then
    cp "$work/screen.png" /tmp/vumo-window-screen.png
    echo "$differing pixels differ from $reference; the window showed /tmp/vumo-window-screen.png"
    kill -9 $pid
    exit 1
  fi
  echo "the window shows the reference screen"
fi

if [ "$how" = menu ]; then
  # In the default 800 x 600 window the start group's pop-up list shows Exit as its 20th row
  # (rows of 17 pixels from y = 24). A key that arrives during the start wait is dropped, so the
  # steps are repeated until the program has ended.
  for _ in $(seq 10); do
    timeout 10 xdotool key --window "$window" alt+s
    sleep 0.7
    timeout 10 xdotool mousemove --window "$window" 45 355 click 1
    sleep 0.7
    timeout 10 xdotool type --window "$window" J
    for _ in $(seq 20); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null || break
  done
else
  kill -TERM $pid # the desktop asks the program to end: SDL turns it into the close message
fi
for _ in $(seq 200); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then echo "the program did not end"; cat "$work/out.txt"; kill -9 $pid; exit 1; fi
wait $pid
code=$?
[ $code -eq 0 ] || { echo "exit code $code"; cat "$work/out.txt"; exit 1; }
grep -q 'Ende: ' "$work/MENUREC.TXT" || { echo "the exit routine did not journal its end"; exit 1; }
echo "window opened, drew its screen and ended cleanly ($how)"
