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
# shellcheck source=tests/app/window_lib.sh
. "$(dirname "$0")/window_lib.sh"

window_begin "$program_dir"
window_start
window_first_frame

# A first start greets the user with the start screen; its close box closes it without running a
# choice, as a user would.
window_start_screen
for _ in $(seq 10); do
  timeout 10 xdotool mousemove --window "$window" $close_box_x $close_box_y click 1
  wait_change $close_box_x $close_box_y 30 "srgb(200,20,20)" && break
done
[ "$(pixel $close_box_x $close_box_y)" != "srgb(200,20,20)" ] || fail "the start screen's close box did not close it"

if [ -n "$reference" ]; then
  # The start ends by itself after its wait: the screen is compared until it matches, with the
  # pointer resting over the view.
  differing=""
  for _ in $(seq 60); do
    timeout 10 xdotool mousemove --window "$window" 300 300
    sleep 0.2
    shot
    differing=$(compare -metric AE "$reference" "$base/screen.png" "$base/diff.png" 2>&1 >/dev/null)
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
window_wait_end 1
echo "window opened, drew its screen and ended cleanly ($how)"
