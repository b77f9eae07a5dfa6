# shellcheck shell=bash
# Shared by the real-window tests (sourced): a fresh copy of the program folder, a virtual X
# server, the program in its SDL window, screenshots, pixels and waits for the program's answers.
# Sets: work (the copy, also the program's work folder), base (a folder beside it for the test's
# own files), documents (the user's documents folder, where save dialogs open), pid, window,
# DISPLAY. A session sets references (its folder of reference pictures)
# and record (VUMO_WINDOW_RECORD) before it sources this file.

base=$(mktemp -d)
work="$base/vumo"
documents="$base/home/Documents"
mkdir -p "$work" "$documents"
pid=""
window=""
# shellcheck source=scripts/virtual_display.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
# VUMO_WINDOW_KEEP=<folder> keeps a copy of the work folder there (to look at after a run).
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; stop_virtual_display
      [ -n "${VUMO_WINDOW_KEEP:-}" ] && cp -r "$base"/. "$VUMO_WINDOW_KEEP"/; rm -rf "$base"' EXIT

# Copies the program folder ($1) into the work folder and starts the virtual X server (on a
# display of its own: several runs may start at once).
window_begin() {
  cp -r "$1"/. "$work"/
  rm -f "$work"/*.LCK
  start_virtual_display || exit 1
  # A home of the session's own: the files the user saves land in its documents folder, never in
  # the home of whoever runs the tests.
  HOME="$base/home"
  export HOME DISPLAY ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy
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
# The looks at pixels go through a small Xlib program of the tests (CTest names it): ImageMagick
# costs most of a second per look on a loaded machine, and a session looks hundreds of times.
: "${VUMO_WINDOW_PIXELS:?the window pixel reader of the tests (vumo_window_pixels) is not named}"
# The colour of one pixel of the window's picture as srgb(r,g,b), empty when it cannot be read.
pixel() {
  timeout 10 "$VUMO_WINDOW_PIXELS" pixel "$window" "$1" "$2" 2>/dev/null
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

# ---- Driving the program as a user does (the sessions' shared steps) ------------------------------
started=$(date +%s)
step() { echo "[$(($(date +%s) - started)) s] $*"; }

keys() { for k in "$@"; do timeout 10 xdotool key --window "$window" "$k"; sleep 0.1; done; }
typed() { timeout 30 xdotool type --window "$window" --delay 40 "$1"; }
click() { timeout 10 xdotool mousemove --window "$window" "$1" "$2" click 1; }
# A click as a hand makes it: the pointer comes to rest ($3 seconds, default 0.3) and the button is
# held down a moment. Loops that read the button's state rather than its events (the layer strip,
# picks in the view) miss a click that comes and goes between two of their looks.
press() {
  timeout 10 xdotool mousemove --window "$window" "$1" "$2"
  sleep "${3:-0.3}"
  timeout 10 xdotool mousedown 1
  sleep 0.1
  timeout 10 xdotool mouseup 1
}
# The pointer rests over the view (the program draws its cross hair and position there, the same
# each time), away from icons and menus whose hover help would open.
rest() { timeout 10 xdotool mousemove --window "$window" 300 200; }

# A signature of a part of the window (WxH+X+Y), empty when it cannot be read.
area() {
  timeout 10 "$VUMO_WINDOW_PIXELS" area "$window" "$1" "$base/area.rgb" 2>/dev/null &&
    md5sum <"$base/area.rgb"
}
# Waits (up to $3 tenths of a second) until the part $1 differs from signature $2.
wait_area_change() {
  local now
  for _ in $(seq "$3"); do
    now=$(area "$1")
    [ -n "$now" ] && [ "$now" != "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# Waits (up to 5 s) until two pictures of the window in a row are the same.
settle() {
  local before="" now
  for _ in $(seq 25); do
    now=$(area 800x600+0+0)
    [ -n "$now" ] && [ "$now" = "$before" ] && return 0
    before=$now
    sleep 0.2
  done
  return 0
}

# The journal's lines of command $1 ("#0118 : ..."); the program journals a command as it starts.
journaled() { tr -d '\r' <"$work/MENUREC.TXT" 2>/dev/null | grep -c "^#$(printf %04d "$1") : "; }
# Waits (up to $3 tenths of a second) until command $1 has more than $2 journal lines.
wait_journaled() {
  for _ in $(seq "$3"); do
    [ "$(journaled "$1")" -gt "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# Waits (up to $2 tenths of a second) for the file $1 of the folder $3 (default the work folder).
wait_file() {
  for _ in $(seq "$2"); do
    [ -s "${3:-$work}/$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Opens a menu group's list as a user does: Alt + the group's letter (pressed again until the
# list shows), then a click on the row at ($2, $3). The list rows are 17 pixels high from y = 24:
# row r has its middle at 15 + 17 r.
menu_open() {
  local letter=$1 x=$2 y=$3 list
  for _ in $(seq 5); do
    rest
    list=$(pixel "$x" "$y")
    keys "alt+$letter"
    wait_change "$x" "$y" 20 "$list" || continue
    click "$x" "$y"
    return 0
  done
  fail "Alt+$letter did not open its list"
}
# Runs a menu entry: done when the journal shows its command $4 (journaled as it starts).
menu() {
  local before
  before=$(journaled "$4")
  for _ in $(seq 3); do
    menu_open "$1" "$2" "$3"
    wait_journaled "$4" "$before" 50 && return 0
    keys Escape
  done
  fail "the menu entry of command $4 (Alt+$1, row at $2, $3) did not start"
}

# Dialog titles are blue; the question boxes' titles olive.
blue="srgb(124,139,205)"
olive="srgb(90,90,4)"
wait_blue() { wait_pixel "$1" "$2" "${3:-50}" "$blue" || fail "$4 did not open"; }
wait_not_blue() { wait_change "$1" "$2" "${3:-50}" "$blue" || fail "$4 did not close"; }

# Compares the window, the pointer resting, with the reference picture $1 of $references until it
# matches (the program may still be drawing). By default pixel for pixel: the window draws the
# same pixels every time. A session may allow for font hinting: match_scale scales both pictures
# first (the references are kept at that scale), match_fuzz is the colour distance below which
# two pixels count as the same and match_limit the number of pixels that may differ; mask holds
# rectangles "x1,y1 x2,y2 ..." in window pixels that are left out (the work folder's name, which
# differs from run to run, shows in some panels). With VUMO_WINDOW_RECORD=<folder> the picture is
# written there, scaled and masked, under the name $2 if given, instead of compared.
match_scale=100%
match_fuzz=0
match_limit=0
mask=""
failure_prefix=vumo-window-job
# The window's picture $1 scaled and masked as the references are, into $2.
as_reference() {
  local drawing=() corner
  for corner in $mask; do drawing+=("$corner"); done
  if [ ${#drawing[@]} -eq 0 ] && [ "$match_scale" = 100% ]; then
    cp "$1" "$2"
    return
  fi
  local rectangles=() i
  for ((i = 0; i + 1 < ${#drawing[@]}; i += 2)); do
    rectangles+=(-draw "rectangle ${drawing[i]} ${drawing[i + 1]}")
  done
  convert "$1" -fill magenta -stroke none "${rectangles[@]}" -scale "$match_scale" "$2"
}
matches() {
  local reference="$references/$1.png" differing=""
  if [ -n "$record" ]; then
    rest
    settle
    shot
    as_reference "$base/screen.png" "$record/${2:-$1}.png"
    step "recorded ${2:-$1}"
    return 0
  fi
  for _ in $(seq 40); do
    rest
    sleep 0.2
    shot
    as_reference "$base/screen.png" "$base/compared.png"
    differing=$(compare -metric AE -fuzz "$match_fuzz" "$reference" "$base/compared.png" \
      "$base/diff.png" 2>&1 >/dev/null)
    [[ "$differing" =~ ^[0-9]+$ ]] && [ "$differing" -le "$match_limit" ] &&
      { step "the window matches $1 ($differing pixels differ)"; return 0; }
    sleep 0.3
  done
  cp "$base/compared.png" "/tmp/$failure_prefix-$1.png" 2>/dev/null
  cp "$base/diff.png" "/tmp/$failure_prefix-$1-diff.png" 2>/dev/null
  fail "$differing pixels differ from $reference; the window showed /tmp/$failure_prefix-$1.png"
}

# A drawing command of the command bar: the points typed one by one, each answered by a new
# prompt or, after the last, the closed bar.
prompt=545x15+0+18
drawn() {
  local command=$1 row=$2
  shift 2
  menu s 45 "$row" "$command"
  wait_pixel 300 40 30 "srgb(255,255,255)" || fail "command $command showed no command bar"
  for point in "$@"; do
    local before
    before=$(area $prompt)
    typed "$point"
    keys Return
    wait_area_change $prompt "$before" 30 || fail "command $command did not take \"$point\""
  done
  wait_change 300 40 30 "srgb(255,255,255)" || fail "command $command kept its command bar"
  settle
}

# Select all (Start) and Machining, Milling features: the feature menu opens at the pointer (the

# A choice of the start screen, clicked (again while the start screen stays) until it closes.
start_choice() {
  for _ in $(seq 10); do
    click "$1" "$2"
    wait_change $close_box_x $close_box_y 30 "srgb(200,20,20)" && return 0
  done
  fail "the start screen's choice at $1, $2 did not close it"
}

# The program started afresh, "Start a new drawing" chosen on its start screen, and the plate's
# width ($1) and height ($2) typed into its Limits dialog, which stays open for F1.
window_new_drawing() {
  window_start
  window_first_frame
  window_start_screen
  step "the start screen shows"
  start_choice 216 184
  wait_blue 200 62 50 "the Limits dialog"
  typed "$1"
  keys Return
  typed "$2"
  keys Return
}
