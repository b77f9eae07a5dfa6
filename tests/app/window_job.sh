#!/usr/bin/env bash
# A whole sign job in the real SDL window under a virtual X server, as a new user does it:
#   window_job.sh <program folder> <reference folder>
# First start: the start screen's "Start a new drawing" asks the plate (200 x 100 mm); a cutter for
# layer 0 in the tool table, a rectangle there that gets the milling feature "Cut out outside";
# layer 1 gets a second cutter and a circle with a pocket; layer 2 an engraver and a text. The NC
# program is output as DIN/ISO into "SIGN.TXT", the drawing saved as "SIGN.SLD" (both in the user's
# documents folder, the session's own, where the save dialogs open), and the program
# ended from the menu. Second start in the same folder: the start screen's "Open a file" reopens
# the drawing, which must look as it did before the end, and the program is ended again.
# At the main steps the window is compared with the reference pictures of the reference folder
# (default window 800 x 600, the pointer resting over the view at (300, 200)). Besides the
# pictures: the NC program's moves (the outside contour offset by the cutter's radius, the pocket
# inside the circle, the text at its place, each at its tool's depth), the saved drawing, the
# journal (every command, no error or cancel line) and exit code 0 after each run.
# With VUMO_WINDOW_RECORD=<folder> the pictures are written there instead of compared (to make
# new references: look at each before committing it).
set -u
program_dir="$1"
references="$2"
record="${VUMO_WINDOW_RECORD:-}"
# shellcheck source=tests/app/window_lib.sh
. "$(dirname "$0")/window_lib.sh"

# The tool table (Start, Tool) of the active layer: the form's fields in their order, each taken
# by Return: name, cutter radius, tip radius, flank angle, ball radius (kept), cutting depth,
# offset, feeds XY and Z (kept), spindle speed, value StZ (kept), tool number. OK by F1. The
# picture, if asked, shows the form filled in.
tool() {
  menu s 45 287 944
  wait_blue 200 14 50 "the tool table"
  typed "$1"
  keys Return
  typed "$2"
  keys Return
  typed "$3"
  keys Return
  typed "$4"
  keys Return Return
  typed "$5"
  keys Return Return Return Return
  typed "$6"
  keys Return Return
  typed "$7"
  [ -n "${8:-}" ] && matches "$8"
  # Return takes the number; on the last field it also moves on to the next row.
  keys Return F1
  wait_change 200 14 50 "$blue" || fail "the tool table did not close"
  settle
}

feature() {
  menu s 45 202 43
  settle
  menu a 370 83 856
  wait_blue 500 65 30 "the milling feature menu"
  click 650 "$1"
  wait_not_blue 500 65 30 "the milling feature menu"
  settle
}

# A click on layer n in the layer strip at the window's left (rows of 20 pixels from y = 52)
# makes it active: the layer box at the top right shows it.
layer() {
  local before
  before=$(area 64x16+730+30)
  # The pointer comes to rest on the row (its hint opens): the strip reads the button's state.
  press 10 $((62 + 20 * $1)) 0.5
  wait_area_change 64x16+730+30 "$before" 30 || fail "layer $1 did not become active"
  settle
}

# ---- The first run: the job --------------------------------------------------------------------
window_begin "$program_dir"
# "Start a new drawing" asks the plate in the Limits dialog (width and height first).
window_new_drawing 200 100
matches limits
keys F1
wait_not_blue 200 62 30 "the Limits dialog"
settle
# The view is fitted to the new plate.
matches plate

# Layer 0: a 3 mm cutter (tip as wide as the cutter: a straight end mill, 2 mm deep), a rectangle
# that is cut out outside.
tool "Cutter 3mm" 1.5 1.5 0 2 18000 1 tool-cutter
drawn 118 134 "20 15" "90 70"
feature 110 # Cut out outside
matches rectangle

# Layer 1: a 6 mm cutter, 3 mm deep, and a circle milled as a pocket.
layer 1
tool "Cutter 6mm" 3 3 0 3 15000 2
drawn 100 151 "145 42" "22"
feature 131 # Pocket

# Layer 2: a V-cutter (flank angle 30 degrees), 0.3 mm deep, and the text "VUMO" (placed by the
# program at the plate's middle below the top margin); Esc leaves the typing, a second Esc the
# text workspace.
layer 2
tool "V-cutter" 3 0.1 30 0.3 20000 3
menu s 45 168 9920
wait_pixel 700 94 30 "srgb(220,225,180)" || fail "the text workspace did not open"
typed VUMO
settle
before=$(journaled 9998)
keys Escape
settle
keys Escape
wait_journaled 9998 "$before" 30 || fail "the text workspace did not end"
settle
matches drawing

# Tool paths, Cutter tracks: each shape shows its feature as the track of its tool. The rectangle
# (20..90 x 15..70 mm, 2.8 pixels a millimetre from x = 47 at 0 mm) is cut outside: its 3 mm
# wide track lies left of its left edge (x = 103), not right of it; the pocket fills the circle
# (centre 145, 42 mm: pixel 453, 468) in layer 1's colour; the plain view shows it empty.
centre_before=$(pixel 453 468)
menu t 318 372 1306
settle
matches tracks
# Layer 0's colour, as its row of the layer strip shows it.
[ "$(pixel 98 470)" = "$(pixel 3 55)" ] || fail "the rectangle's track is not outside its left edge"
[ "$(pixel 108 470)" = "$(pixel 200 470)" ] || fail "the rectangle's track reaches inside it"
[ "$(pixel 453 468)" != "$centre_before" ] || fail "the pocket does not fill the circle"
# View, Redraw gives the plain view back.
menu v 510 49 1102
settle

# Output NC program (Start group): all layers, the export menu's DIN/ISO, its options confirmed by
# their OK button, the file name typed.
menu s 45 304 3198
# The list at the window's right edge: layer 7's row in its colour (every layer is chosen), and
# its Export button at the top.
wait_pixel 300 200 50 "srgb(87,255,87)" || fail "the layer list of the output did not show"
press 589 26
# The export menu opens under the pointer, at the window's top right (after the output a few
# pixels lower, where the pointer was left).
wait_blue 700 80 100 "the export menu"
click 712 104
wait_blue 600 84 50 "the NC output options"
click 632 359
wait_blue 300 94 50 "the file dialog of the NC program"
typed SIGN
keys Return
wait_file SIGN.TXT 100 "$documents" || fail "no NC program SIGN.TXT"
wait_blue 700 86 100 "the export menu after the output"
settle
matches output
keys Escape
wait_not_blue 700 86 50 "the export menu"
settle

# Start, Save: the drawing as SIGN.SLD.
menu s 45 83 3113
wait_blue 300 94 50 "the file dialog of the drawing"
typed SIGN
keys Return
wait_file SIGN.SLD 100 "$documents" || fail "the drawing SIGN.SLD was not saved"
wait_not_blue 300 94 50 "the file dialog of the drawing"
settle
matches saved
cp "$base/screen.png" "$base/saved.png"

# Start, Exit, and "Yes" to the quit question.
menu s 45 355 9999
wait_pixel 400 253 50 "$olive" || fail "Exit brought no quit question"
typed y
window_wait_end 1
step "the first run ended with exit code 0"

# ---- The second run: the drawing reopened ------------------------------------------------------
window_start
window_first_frame
window_start_screen
step "the start screen shows again"
# "Open a file" goes straight to the file dialog: the drawing held was saved and not changed
# since, so there is nothing to ask about.
start_choice 216 234
wait_blue 300 94 50 "the file dialog to open a drawing"
typed SIGN.SLD
keys Return
wait_not_blue 300 94 50 "the file dialog to open a drawing"
settle
matches reopened
# The drawing reopened looks as it did before the end: the view (rulers, layer strip, plate) of
# both pictures is the same, but for the frame that marks texts after the text workspace (drawn
# until the program ends, not after a start): that outline is left out of the comparison.
view_of() {
  convert "$1" -crop 586x548+36+52 +repage +antialias -fill none -stroke magenta -strokewidth 1 \
    -draw "rectangle 239,280 344,308" "$2"
}
view_of "$base/saved.png" "$base/saved-view.png"
view_of "$base/screen.png" "$base/reopened-view.png"
differing=$(compare -metric AE "$base/saved-view.png" "$base/reopened-view.png" null: 2>&1)
[ "$differing" = 0 ] || fail "the reopened drawing differs from the saved one in $differing pixels of the view"
step "the reopened drawing looks as it did before the end"
menu s 45 355 9999
wait_pixel 400 253 50 "$olive" || fail "Exit brought no quit question"
typed y
window_wait_end 2
step "the second run ended with exit code 0"

# ---- The files and the journal -----------------------------------------------------------------
[ -s "$documents/SIGN.SLD" ] || fail "the drawing SIGN.SLD is missing"
# The NC program: the three tools with their spindle speeds, then each tool's cutting moves (below
# Z 0) where its feature puts them, within the 0.001 mm of the program's numbers (0.01 allowed).
nc=$(tr -d '\r' <"$documents/SIGN.TXT")
for expected in "Cutter 3mm" "Cutter 6mm" "V-cutter" S18000 S15000 S20000; do
  grep -qF -- "$expected" <<<"$nc" || fail "the NC program does not name $expected"
done
# Every move as "tool X Y Z" (the words are modal; arcs by their end points).
moves=$(awk '
  /^\(/ { next }
  { moved = 0
    for (i = 1; i <= NF; ++i) {
      w = substr($i, 1, 1); v = substr($i, 2)
      if (w == "T") t = v
      else if (w == "X") { x = v; moved = 1 }
      else if (w == "Y") { y = v; moved = 1 }
      else if (w == "Z") { z = v; moved = 1 }
    }
    if (moved) print t, x + 0, y + 0, z + 0 }
' <<<"$nc")
# check <tool> <what> <awk condition on x y z: a misplaced point> <awk condition on the path's
# extent x0..x1, y0..y1 and its depth zmin: the path is whole>
check() {
  local program verdict
  # shellcheck disable=SC2016 # the awk program's own $ fields
  program='
    function near(a, b) { return a - b < 0.01 && b - a < 0.01 }
    function rect(x, y, dx, dy) {
      dx = x < 20 ? 20 - x : (x > 90 ? x - 90 : 0); dy = y < 15 ? 15 - y : (y > 70 ? y - 70 : 0)
      return sqrt(dx * dx + dy * dy)
    }
    $1 == tool && $4 < -0.0001 {
      n++; x = $2; y = $3; z = $4
      if (n == 1 || x < x0) x0 = x; if (n == 1 || x > x1) x1 = x
      if (n == 1 || y < y0) y0 = y; if (n == 1 || y > y1) y1 = y
      if (n == 1 || z < zmin) zmin = z
      if ('"$3"') { bad++; if (bad == 1) first = x " " y " " z }
    }
    END {
      if (n == 0) { print "no cutting moves"; exit }
      if (bad) { print bad " of " n " cutting moves misplaced, the first at " first; exit }
      if (!('"$4"')) { print "the path spans X " x0 ".." x1 ", Y " y0 ".." y1 ", Z down to " zmin; exit }
      print "ok " n
    }'
  verdict=$(awk -v tool="$1" "$program" <<<"$moves")
  [ "${verdict%% *}" = ok ] || fail "tool $1 ($2): $verdict"
  step "tool $1 ($2): ${verdict#ok } cutting moves in place"
}
# T1 cuts the rectangle 20..90 x 15..70 out from outside: every point 1.5 mm (the cutter's radius)
# from the rectangle, all round it, 2 mm deep. The rounded corners are short lines whose ends lie
# up to 0.02 mm outside their arc.
check 1 "outside contour" 'rect(x, y) < 1.499 || rect(x, y) > 1.53' \
  'near(x0, 18.5) && near(x1, 91.5) && near(y0, 13.5) && near(y1, 71.5) && near(zmin, -2)'
# T2 clears the circle of radius 22 round (145, 42): every point within 22 - 3 mm, the last ring
# on that radius (its arcs end at the top and the bottom), 3 mm deep.
check 2 "pocket" '(x - 145) ^ 2 + (y - 42) ^ 2 > 19.01 ^ 2' \
  'near(y0, 23) && near(y1, 61) && x0 > 126 && x1 < 164 && near(zmin, -3)'
# T3 engraves the text "VUMO", 10 mm high on its base line at Y 81 about the plate's middle,
# 0.3 mm deep.
check 3 "text" 'x < 75 || x > 125 || y < 80.99 || y > 91.01' \
  'near(y0, 81) && near(y1, 91) && near((x0 + x1) / 2, 100) && near(zmin, -0.3)'

# The journal: each command of the job, no error and no cancel (in either language's words).
journal=$(tr -d '\r' <"$work/MENUREC.TXT")
for command in 944 118 43 856 7927 100 9920 9998 1306 1102 3198 3113 9999; do
  grep -q "^#$(printf %04d $command) : " <<<"$journal" || fail "the journal does not show command $command"
done
errors=$(grep -inE 'fehler|error|abbruch|cancel|abort' <<<"$journal")
[ -z "$errors" ] || fail "the journal shows errors or cancels: $errors"
step "the NC program, the drawing and the journal are as expected"
