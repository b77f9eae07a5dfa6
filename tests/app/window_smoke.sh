#!/usr/bin/env bash
# Starts the real program with its SDL window under a virtual X server, waits until it has drawn
# its screen, closes the start screen, then ends it and expects a clean end with exit code 0.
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

shot() { timeout 10 import -window "$window" "$work/screen.png" 2>/dev/null; }
# The colour of one pixel of the window's picture, empty when it cannot be read.
pixel() {
  shot && convert "$work/screen.png" -format "%[pixel:p{$1,$2}]" info: 2>/dev/null
}
# Waits (up to $3 tenths of a second) until the pixel at ($1, $2) is no longer $4.
wait_change() {
  local now
  for _ in $(seq "$3"); do
    now=$(pixel "$1" "$2")
    [ -n "$now" ] && [ "$now" != "$4" ] && return 0
    sleep 0.1
  done
  return 1
}
fail() { echo "$1"; cp "$work/screen.png" /tmp/vumo-window-screen.png 2>/dev/null; cat "$work/out.txt"; kill -9 $pid; exit 1; }

# The window has drawn its first frame when it shows more than a handful of colours.
colours=0
for _ in $(seq 150); do
  shot
  colours=$(convert "$work/screen.png" -format '%k' info: 2>/dev/null || echo 0)
  [ "${colours:-0}" -gt 8 ] && break
  sleep 0.2
done
[ "${colours:-0}" -gt 8 ] || fail "the window shows only $colours colours"

# A first start greets the user with the start screen; its close box (red, at the form's top right
# in the default 800 x 600 window) closes it without running a choice, as a user would.
greeted=""
for _ in $(seq 150); do
  [ "$(pixel 626 133)" = "srgb(200,20,20)" ] && { greeted=1; break; }
  sleep 0.1
done
[ -n "$greeted" ] || fail "the start screen did not show"
for _ in $(seq 10); do
  timeout 10 xdotool mousemove --window "$window" 626 133 click 1
  wait_change 626 133 30 "srgb(200,20,20)" && break
done
[ "$(pixel 626 133)" != "srgb(200,20,20)" ] || fail "the start screen's close box did not close it"

if [ -n "$reference" ]; then
  # The start ends by itself after its wait: the screen is compared until it matches, with the
  # pointer resting over the view.
  differing=""
  for _ in $(seq 60); do
    timeout 10 xdotool mousemove --window "$window" 300 300
    sleep 0.2
    shot
    differing=$(compare -metric AE "$reference" "$work/screen.png" "$work/diff.png" 2>&1 >/dev/null)
    [ "$differing" = 0 ] && break
    sleep 0.3
  done
  [ "$differing" = 0 ] || fail "$differing pixels differ from $reference; the window showed /tmp/vumo-window-screen.png"
  echo "the window shows the reference screen"
fi

if [ "$how" = menu ]; then
  # In the default 800 x 600 window the start group's pop-up list shows Exit as its 20th row
  # (rows of 17 pixels from y = 24). A key that arrives during the start wait is dropped: Alt+S
  # is pressed until the list shows, Exit is clicked once it is there, and the quit question is
  # answered once its box stands in the middle of the window.
  asked=""
  for _ in $(seq 10); do
    list=$(pixel 120 355)
    timeout 10 xdotool key --window "$window" alt+s
    wait_change 120 355 20 "$list" || continue
    centre=$(pixel 400 300)
    timeout 10 xdotool mousemove --window "$window" 45 355 click 1
    if wait_change 400 300 30 "$centre"; then asked=1; break; fi
    timeout 10 xdotool key --window "$window" Escape
  done
  [ -n "$asked" ] || fail "File, Exit brought no quit question"
  timeout 10 xdotool type --window "$window" J
else
  kill -TERM $pid # the desktop asks the program to end: SDL turns it into the close message
fi
for _ in $(seq 200); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then echo "the program did not end"; cat "$work/out.txt"; kill -9 $pid; exit 1; fi
wait $pid
code=$?
[ $code -eq 0 ] || { echo "exit code $code"; cat "$work/out.txt"; exit 1; }
grep -Eq '(End|Ende): ' "$work/MENUREC.TXT" || { echo "the exit routine did not journal its end"; exit 1; }
echo "window opened, drew its screen and ended cleanly ($how)"
