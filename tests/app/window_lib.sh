# shellcheck shell=bash
# Shared by the real-window tests (sourced): a fresh copy of the program folder, a virtual X
# server, the program in its SDL window, screenshots, pixels and waits for the program's answers.
# Sets: work (the copy, also the program's work folder), base (a folder beside it for the test's
# own files), pid, window, DISPLAY.

base=$(mktemp -d)
work="$base/vumo"
mkdir -p "$work"
xvfb_pid=""
pid=""
window=""
# VUMO_WINDOW_KEEP=<folder> keeps a copy of the work folder there (to look at after a run).
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
      [ -n "${VUMO_WINDOW_KEEP:-}" ] && cp -r "$base"/. "$VUMO_WINDOW_KEEP"/; rm -rf "$base"' EXIT

# Copies the program folder ($1) into the work folder and starts the virtual X server. Xvfb picks
# a free display itself and says which (several runs may start at once).
window_begin() {
  cp -r "$1"/. "$work"/
  rm -f "$work"/*.LCK
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "the virtual X server did not start"; exit 1; }
  DISPLAY=":$(head -1 "$work/display")"
  export DISPLAY ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy
}

# Starts the program in the work folder and waits for its window. A virtual X server on a loaded
# machine may refuse a connection now and then: the program then ends at once, saying that it
# cannot open a window, and is started again (at most three times, a little later each time).
window_start() {
  local attempt
  for attempt in 1 2 3; do
    "$work/vumo" >>"$work/out.txt" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 200); do
      window=$(timeout 10 xdotool search --classname '^vumo$' 2>/dev/null | head -1)
      [ -n "$window" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null && break
    wait "$pid" 2>/dev/null
    grep -q "cannot open a window" "$work/out.txt" || break
    sleep "$attempt"
  done
  [ -n "$window" ] || { echo "the window did not appear"; cat "$work/out.txt"; kill -9 "$pid" 2>/dev/null; exit 1; }
}

shot() { timeout 10 import -window "$window" "$base/screen.png" 2>/dev/null; }
# The colour of one pixel of the window's picture, empty when it cannot be read (one call of
# ImageMagick: on a loaded machine each call costs most of a second).
pixel() {
  timeout 10 import -window "$window" -crop "1x1+$1+$2" -format '%[pixel:p{0,0}]' info: 2>/dev/null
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
# Waits (up to $3 tenths of a second) until the pixel at ($1, $2) is $4.
wait_pixel() {
  for _ in $(seq "$3"); do
    [ "$(pixel "$1" "$2")" = "$4" ] && return 0
    sleep 0.1
  done
  return 1
}
fail() {
  echo "$1"
  shot && cp "$base/screen.png" /tmp/vumo-window-screen.png 2>/dev/null
  cat "$work/out.txt"
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  exit 1
}

# The window has drawn its first frame when it shows more than a handful of colours.
window_first_frame() {
  local colours=0
  for _ in $(seq 150); do
    shot
    colours=$(convert "$base/screen.png" -format '%k' info: 2>/dev/null || echo 0)
    [ "${colours:-0}" -gt 8 ] && return 0
    sleep 0.2
  done
  fail "the window shows only $colours colours"
}

# Every start greets the user with the start screen; its close box is red, at the form's top
# right in the default 800 x 600 window.
close_box_x=626
close_box_y=133
window_start_screen() {
  wait_pixel $close_box_x $close_box_y 150 "srgb(200,20,20)" || fail "the start screen did not show"
}

# Waits until the program has ended and expects exit code 0 and the end in its journal.
window_wait_end() {
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then fail "the program did not end"; fi
  local code=0
  wait "$pid" || code=$?
  pid=""
  [ $code -eq 0 ] || { echo "exit code $code"; cat "$work/out.txt"; exit 1; }
  [ "$(grep -Ec '(End|Ende): ' "$work/MENUREC.TXT")" -ge "${1:-1}" ] ||
    { echo "the exit routine did not journal its end"; exit 1; }
}
