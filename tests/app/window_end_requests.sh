#!/usr/bin/env bash
# The program ends as File, Exit does, asking nothing, when its end comes from outside:
#   window_end_requests.sh <program folder> display   the X server ends under the running program
#   window_end_requests.sh <program folder> term      SIGTERM while a dialog is open (the new
#                                                     drawing's Limits dialog), then in a second
#                                                     run while the 3D drawing view is shown
# Each time the program must be gone within a few seconds with exit code 0, its end in the
# journal, the parameter file written and the lock file removed.
set -u
program_dir="$1"
how="${2:-display}"
# shellcheck source=tests/app/window_lib.sh
. "$(dirname "$0")/window_lib.sh"

window_begin "$program_dir"

# Waits (up to 10 s) for the end of a program asked to end at $1, and checks what its exit routine
# leaves: the journal's end line (the $2th), the parameter file written after the request, no lock.
ended_as_exit() {
  local what=$1
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "$what: the program did not end within 10 s"
  step "$what: the program ended"
  window_wait_end "$2"
  [ "$work/Vumo.PAR" -nt "$base/requested" ] || { echo "$what: the parameter file was not written"; exit 1; }
  if ls "$work"/*.LCK >/dev/null 2>&1; then echo "$what: the lock file is left: $(ls "$work"/*.LCK)"; exit 1; fi
}

if [ "$how" = display ]; then
  window_start
  window_first_frame
  window_start_screen
  ls "$work"/*.LCK >/dev/null 2>&1 || fail "the running program holds no lock file"
  touch "$base/requested"
  sleep 0.05
  stop_virtual_display
  ended_as_exit "the X server ended" 1
  grep -q "connection to the display was lost" "$work/out.txt" ||
    { echo "the program did not say why it ended"; cat "$work/out.txt"; exit 1; }
  echo "the program ended as File, Exit does when its display went away"
  exit 0
fi

# SIGTERM in a dialog: the new drawing's Limits dialog stays open after the plate's size.
window_new_drawing 200 100
wait_blue 200 62 30 "the Limits dialog"
touch "$base/requested"
sleep 0.05
kill -TERM "$pid"
ended_as_exit "SIGTERM in the Limits dialog" 1

# SIGTERM in the 3D drawing view (Relief, 3D drawing view) of a drawing with a rectangle.
window_start
window_first_frame
window_start_screen
start_choice 216 184
wait_blue 200 62 50 "the Limits dialog"
keys F1
wait_not_blue 200 62 30 "the Limits dialog"
settle
drawn 118 134 "20 20" "120 80"
view=$(area 800x600+0+0)
menu r 560 168 1201
wait_area_change 800x600+0+0 "$view" 50 || fail "the 3D drawing view did not show"
settle
touch "$base/requested"
sleep 0.05
kill -TERM "$pid"
ended_as_exit "SIGTERM in the 3D drawing view" 2
echo "SIGTERM ended the program as File, Exit does in a dialog and in the 3D view"
