#!/usr/bin/env bash
# A relief job in the real SDL window under a virtual X server, as a new user does it:
#   window_relief_job.sh <program folder> <reference folder> <logo picture>
# "Start a new drawing" with an 80 x 60 mm plate; a rectangle (4, 4)-(56, 36) drawn and selected,
# so that the relief workspace parks it for the relief objects. In the relief workspace: "Picture
# to relief" makes the logo picture (tests/app/data/relief/make_logo.sh) the working relief, its
# size confirmed in the size dialog of the import; the object settings show the rebuild after
# every change on, as the program comes (the special forms add their objects onto the relief
# without it, so the picture's relief stays and the rebuild's question before clearing a picture
# relief never comes); a contour gradient over the rectangle and an elliptic dome (centre typed
# 40 28, 2 mm high, radii 8 and 5) from the special forms; the tool table gets a flat 6 mm cutter
# (T1) and a 2 mm ball cutter (T2); "Mill relief" roughs with the flat cutter (rectangular rings,
# two layers) and finishes with the ball (lines joined at 45 degrees), its strategies clicked in
# their lists; "Export paths" writes the NC program as DIN/ISO into "RELIEF.TXT"; the relief
# export menu writes "RELIEF.TIF" (16 bits) and "RELIEF.STL" ("STL (CAD)", tolerance 0.01 mm);
# the save dialogs open in the user's documents folder (the session's own home); the program is
# ended from the menu. Every dialog is seen drawn inside the window before it is answered.
# At the main steps the window is compared with the reference pictures of the reference folder,
# scaled to half size and allowing for font hinting (a few hundred pixels may differ; a popup
# missing or misplaced differs in thousands). The files are checked with outside tools
# (check_relief_job.py): the picture's relief against ImageMagick's reading of the picture, the
# ellipse's dome where its centre was typed, the TIFF against the relief through tiffinfo and
# ImageMagick, the STL through admesh and against the relief's grid, and the NC program through
# LinuxCNC's interpreter rs274, whose moves must stay over the relief and above its floor, and,
# replayed with each cutter's shape every 0.05 mm, cut into the relief nowhere and pass over it
# at the tools' clearance in every rapid move. The
# journal must show each command, each object finished, and no error or cancel.
# With VUMO_WINDOW_RECORD=<folder> the pictures are written there instead of compared (to make new
# references after a change of the screens: look at each before committing it).
set -u
program_dir="$1"
references="$2"
logo="$3"
record="${VUMO_WINDOW_RECORD:-}"
# shellcheck source=tests/app/window_lib.sh
. "$(dirname "$0")/window_lib.sh"
check="$(dirname "$0")/check_relief_job.py"

# Half-size pictures; a colour distance of 15% and 400 of their 120,000 pixels allowed.
match_scale=50%
match_fuzz=15%
match_limit=400
failure_prefix=vumo-window-relief-job
# The window row that shows the work folder's name: the relief size panel's file line.
size_panel_name="30,130 470,146"

for tool in rs274 tiffinfo admesh python3; do
  command -v $tool >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

# The parameter dialogs' title bars shade from this blue at their top row.
title_top="srgb(78,93,205)"

# The relief workspace's menus are groups of the top line: Relief (Alt+R), Vectors (Alt+V); the
# list rows are 17 pixels high from y = 24 (row r has its middle at 15 + 17 r).
# The side panel shows the milling icons after the Vectors list has been open.
side_icon() {
  local before
  before=$(journaled "$3")
  press "$1" "$2"
  wait_journaled "$3" "$before" 50 || fail "the side panel's icon of command $3 did not start it"
}

# ---- The drawing: plate and rectangle ----------------------------------------------------------
window_begin "$program_dir"
cp "$logo" "$work/LOGO.BMP"
window_new_drawing 80 60
keys F1
wait_not_blue 200 62 30 "the Limits dialog"
settle
drawn 118 134 "4 4" "56 36"
menu s 45 202 43

# ---- The relief workspace: the picture becomes the relief -------------------------------------
menu r 560 49 9944
wait_blue 200 79 50 "the relief workspace's Information panel"
settle
menu r 70 321 3306
wait_blue 300 94 50 "the picture's file dialog"
typed LOGO.BMP
keys Return
# The size dialog stands beside the relief size panel, both inside the window.
wait_blue 200 14 50 "the relief size panel"
wait_blue 200 174 50 "the size dialog of the picture's relief"
mask=$size_panel_name matches picture-size
keys F1
wait_not_blue 200 174 50 "the size dialog of the picture's relief"
settle
cp "$work/RELAR0.TMR" "$base/picture.tmr"
matches picture-relief
verdict=$(python3 "$check" picture "$base/picture.tmr" "$logo") || fail "$verdict"
step "$verdict"

# Object settings, "Object parameters": the relief is rebuilt after every change ("Yes", as the
# program comes). The special forms' objects are added onto the relief without that rebuild, so
# the picture's relief stays under them and its question never comes.
menu v 200 253 1774
wait_blue 300 111 50 "the relief object settings"
press 295 141
wait_pixel 400 247 50 "$title_top" || fail "the relief object parameters did not show"
matches object-parameters
keys F1
wait_change 400 247 50 "$title_top" || fail "the relief object parameters did not close"
settle

# ---- Two relief objects ------------------------------------------------------------------------
# Special forms, Contour gradient: the rectangle picked by a click on its left edge (X 4 mm).
menu v 200 287 1822
wait_blue 700 101 50 "the special forms"
press 700 323
wait_not_blue 700 101 50 "the special forms"
wait_pixel 300 40 50 "srgb(255,255,255)" || fail "the contour gradient asked for no contour"
press 85 400
wait_blue 700 239 50 "the contour gradient's menu"
matches gradient-menu
press 710 461
wait_not_blue 700 239 100 "the contour gradient's menu"
settle
cp "$work/RELAR0.TMR" "$base/gradient.tmr"

# Special forms, Ellipse: the centre typed, then height and radii in their steppers.
menu v 200 287 1822
wait_blue 700 101 50 "the special forms"
press 680 387
wait_blue 700 111 50 "the ellipse's menu"
press 690 141
wait_pixel 300 40 50 "srgb(255,255,255)" || fail "the ellipse's centre was not asked"
typed "40 28"
keys Return
wait_blue 700 111 50 "the ellipse's menu after its centre"
ellipse_value() {
  press 700 "$1"
  wait_blue 690 197 50 "the ellipse's stepper of row $1"
  typed "$2"
  keys Return
  wait_blue 700 111 50 "the ellipse's menu after row $1"
}
ellipse_value 173 2
ellipse_value 205 8
ellipse_value 237 5
matches ellipse-menu
press 710 397
wait_not_blue 700 111 100 "the ellipse's menu"
settle
matches objects
cp "$work/RELAR0.TMR" "$base/objects.tmr"
verdict=$(python3 "$check" ellipse "$base/gradient.tmr" "$base/objects.tmr" "40 28 8 5 2") ||
  fail "$verdict"
step "$verdict"

# ---- Tools and milling --------------------------------------------------------------------------
# The tool table: each row's fields in their order, taken by Return (name, cutter radius, tip
# radius, flank angle, ball radius, cutting depth, offset, feeds XY and Z, spindle speed, tool
# life, tool number); Return on the last field goes on to the next row.
tool_row() {
  typed "$1"
  keys Return
  typed "$2"
  keys Return
  typed "$3"
  keys Return
  typed 0
  keys Return
  typed "$4"
  keys Return Return Return Return Return
  typed "$5"
  keys Return Return
  typed "$6"
}
menu v 200 66 944
wait_blue 200 14 50 "the tool table"
tool_row "Flat 6mm" 3 3 0 18000 1
keys Return
tool_row "Ball 2mm" 1 0 1 20000 2
matches tools
keys Return F1
wait_not_blue 200 14 50 "the tool table"
settle

# Mill relief (the side panel's milling group): roughing tool 0, rectangular rings, outside in,
# 40 % step-over, no outline pass, two layers; finishing tool 1, lines joined at 45 degrees,
# 25 % step-over, one layer.
keys alt+v Escape
settle
side_icon 645 461 1757
wait_blue 20 174 50 "the relief milling dialog"
press 224 217
typed 0
keys Return
wait_blue 300 185 50 "the roughing strategies"
press 280 217
wait_blue 260 286 50 "the roughing directions"
press 275 310
typed 40
keys Return Return
typed 2
keys Return
press 448 217
typed 1
keys Return
wait_blue 500 185 50 "the finishing strategies"
press 508 325
wait_blue 420 175 50 "the hatch angle question"
typed 45
keys Return
wait_blue 480 286 50 "the finishing directions"
press 500 310
typed 25
keys Return Return
typed 1
keys Return
mask=$size_panel_name matches milling
keys F1
wait_not_blue 20 174 50 "the relief milling dialog"
# The run has ended when its journal line is written (the path files fill while it still runs).
for _ in $(seq 600); do
  tr -d '\r' <"$work/MENUREC.TXT" 2>/dev/null | grep -q "^#0000 : done: T[0-9]* ." && break
  sleep 0.1
done
wait_file PLayer0.TMP 300 || fail "the finishing paths were not made"
wait_file PLayer2.TMP 300 || fail "the roughing paths were not made"
settle

# Export paths: the export menu's DIN/ISO, its options confirmed, the file name typed.
side_icon 645 525 9926
wait_blue 700 497 100 "the export menu of the relief paths"
matches paths
press 712 521
wait_blue 600 84 50 "the NC output options"
press 632 359
wait_blue 300 94 50 "the file dialog of the NC program"
typed RELIEF
keys Return
wait_file RELIEF.TXT 100 "$documents" || fail "no NC program RELIEF.TXT"
wait_blue 700 497 100 "the export menu after the output"
keys Escape
wait_not_blue 700 497 50 "the export menu"
settle

# ---- Relief exports -----------------------------------------------------------------------------
menu r 70 236 3310
wait_blue 200 218 50 "the relief export menu"
matches export-menu
press 340 431
wait_blue 300 94 50 "the file dialog of the TIFF"
typed RELIEF
keys Return
wait_file RELIEF.TIF 100 "$documents" || fail "no TIFF RELIEF.TIF"
settle

menu r 70 236 3310
wait_blue 200 218 50 "the relief export menu"
press 340 263
wait_blue 300 94 50 "the file dialog of the STL"
typed RELIEF
keys Return
wait_blue 630 111 100 "the STL tolerance"
mask=$size_panel_name matches stl-tolerance
keys Return
wait_file RELIEF.STL 200 "$documents" || fail "no STL RELIEF.STL"
settle
matches exported

# Back to drawing, Start, Exit: the quit question answered "Yes".
menu r 70 440 9998
settle
menu s 45 355 9999
wait_pixel 400 253 50 "$olive" || fail "Exit brought no quit question"
typed y
window_wait_end 1
step "the program ended with exit code 0"

# ---- The files and the journal -----------------------------------------------------------------
relief="$work/RELAR0.TMR"
cmp -s "$relief" "$base/objects.tmr" || fail "the working relief changed after the objects"
# The TIFF: a conforming TIFF for libtiff, 16-bit grey, every sample scaled from its height.
info=$(tiffinfo "$documents/RELIEF.TIF" 2>&1) || fail "tiffinfo cannot read RELIEF.TIF: $info"
if grep -qiE "warning|error" <<<"$info"; then fail "tiffinfo: $info"; fi
grep -q "Bits/Sample: 16" <<<"$info" || fail "RELIEF.TIF is not 16-bit: $info"
verdict=$(python3 "$check" tiff "$relief" "$documents/RELIEF.TIF") || fail "$verdict"
step "$verdict"
# The STL: admesh reads every facet and finds the relief's box.
mesh=$(admesh "$documents/RELIEF.STL" 2>&1) || fail "admesh cannot read RELIEF.STL: $mesh"
box=$(awk '/^Min X/ { x0 = $4; x1 = $8 } /^Min Y/ { y0 = $4; y1 = $8 } /^Min Z/ { z0 = $4; z1 = $8 }
  END { print x0, x1, y0, y1, z0, z1 }' <<<"$mesh" | tr -d ,)
[ "$box" = "0.000000 59.500000 0.000000 39.500000 0.000000 $(python3 -c "
import sys; sys.path.insert(0, '$(dirname "$0")')
import check_relief_job as c; print('%.6f' % c.Relief('$relief').depth())")" ] ||
  fail "admesh finds the STL's box $box"
verdict=$(python3 "$check" stl "$relief" "$documents/RELIEF.STL") || fail "$verdict"
step "admesh reads the STL; $verdict"
# The NC program: both tools with their spindle speeds; LinuxCNC's interpreter runs it without an
# error (exit code 0) with a tool table of the two cutters.
nc="$documents/RELIEF.TXT"
for expected in "Flat 6mm" "Ball 2mm" S18000 S20000; do
  grep -qF -- "$expected" "$nc" || fail "the NC program does not name $expected"
done
printf 'T1 P1 D6 Z0 ;Flat 6mm\nT2 P2 D2 Z0 ;Ball 2mm\n' >"$base/tools.tbl"
(cd "$base" && rs274 -t tools.tbl -g "$nc" >"$base/canon.txt" 2>"$base/rs274.txt") ||
  fail "LinuxCNC's interpreter stopped: $(tail -5 "$base/rs274.txt")"
grep -q "PROGRAM_END()" "$base/canon.txt" || fail "LinuxCNC's interpreter did not reach the end"
# Every move replayed with its cutter over the relief: the flat cutter keeps the roughing's Z
# offset (0.1 mm, as the program comes), the ball cuts into nothing, and the rapid moves of both
# pass the relief's highest point under them by the tools' offset (1 mm, as the table comes).
verdict=$(python3 "$check" moves "$relief" "$base/canon.txt" "1 3 0 1 0.1" "2 0 1 1 0") ||
  fail "$verdict"
step "LinuxCNC's interpreter runs the NC program; $verdict"

# The journal: each command of the job, both objects finished, no error and no cancel (a command
# cancelled with Esc is marked ": AbortEsc", in German ": AbbruchEsc").
journal=$(tr -d '\r' <"$work/MENUREC.TXT")
for command in 43 118 9944 3306 1774 1822 944 1757 9926 3310 9998 9999; do
  grep -q "^#$(printf %04d $command) : " <<<"$journal" || fail "the journal does not show command $command"
done
for object in "KONTUR #1" "ELLIPS #2"; do
  grep -q "^#0000 : done: $object" <<<"$journal" || fail "the journal does not show $object finished"
done
# The milling run (each role's tool and letter) and every file written are journaled as done.
for made in "T[0-9]* ., T[0-9]* ." "RELIEF\.TXT" "RELIEF\.TIF" "RELIEF\.STL"; do
  grep -q "^#0000 : done: .*$made" <<<"$journal" || fail "the journal does not show $made done"
done
errors=$(grep -inE 'fehler|error|abbruch|cancel|abort' <<<"$journal")
[ -z "$errors" ] || fail "the journal shows errors or cancels: $errors"
step "the relief, its NC program, TIFF and STL and the journal are as expected"
