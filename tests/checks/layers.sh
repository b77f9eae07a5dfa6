#!/usr/bin/env bash
# Fails when a folder of the program includes a folder of a higher layer. The layers, from the
# bottom (README, "Layout"):
#   0 platform/host   the host layer
#   1 state           the shared program state and the records every layer exchanges
#   2 platform        drawing, files and widgets
#   3 vectordata      vector records in files, data-file handles, layers, selection, undo
#   4 kernel          what the engines share: the tool table and the tool's shape, tool blocks,
#                     path order, the engine files, the operation records, the offset interface,
#                     the font engine and the layout of text lines
#   5 the engines     toolpath, construct, cam, fonts, text, ncout, exchange, machine,
#                     pictures, relief and vectordata/files; one floor: they include each other
#   6 frame           menus, dispatchers, start-up
#   7 app             the program entry
# An include may point upward only when it is listed in `allowed` below and the line above it
# is a comment that says why; fewer than five folder-to-folder arrows may point upward.
set -euo pipefail
cd "$1"

# Allowed upward includes, one "including file -> included header" each.
allowed=(
    "platform/HGRAF.h -> vectordata/CurveFlatten.h"
)

# Folders that are not part of the program and may include anything.
outside='^(tests|bench|tools|fuzz|data|scripts)/'

files=$(git ls-files '*.cpp' '*.h' 2>/dev/null ||
    find . \( -name '*.cpp' -o -name '*.h' \) -not -path './build*' | sed 's|^\./||')
files=$(printf '%s\n' $files | grep -Ev "$outside" || true)

# shellcheck disable=SC2086
awk -v allowedList="$(printf '%s\n' "${allowed[@]+"${allowed[@]}"}")" '
function layer(path) {
    if (path ~ /^platform\/host\//) return 0
    if (path ~ /^state\//) return 1
    if (path ~ /^platform\//) return 2
    if (path ~ /^vectordata\/files\//) return 5
    if (path ~ /^vectordata\//) return 3
    if (path ~ /^kernel\//) return 4
    if (path ~ /^(toolpath|construct|cam|fonts|text|ncout|exchange|machine|pictures|relief)\//)
        return 5
    if (path ~ /^frame\//) return 6
    if (path ~ /^app\//) return 7
    return -1
}
function folder(path) { sub(/\/[^\/]*$/, "", path); return path }
BEGIN {
    n = split(allowedList, list, "\n")
    for (i = 1; i <= n; i++) if (list[i] != "") allowed[list[i]] = 1
    failed = 0
}
FNR == 1 {
    from = layer(FILENAME)
    previous = ""
    if (from < 0) {
        print FILENAME ": its folder has no layer; give it one in tests/checks/layers.sh and the README"
        failed = 1
    }
}
{
    if (from >= 0 && match($0, /^[ \t]*#[ \t]*include[ \t]*"[^"]+\/[^"]+"/)) {
        header = $0
        sub(/^[^"]*"/, "", header)
        sub(/".*$/, "", header)
        to = layer(header)
        if (to > from) {
            entry = FILENAME " -> " header
            if (!(entry in allowed)) {
                print FILENAME ":" FNR ": includes " header " from a higher layer"
                failed = 1
            } else if (previous !~ /^[ \t]*\/\//) {
                print FILENAME ":" FNR ": the allowed upward include of " header " needs a comment above it"
                failed = 1
            } else {
                arrows[folder(FILENAME) " -> " folder(header)] = 1
            }
        }
    }
    previous = $0
}
END {
    count = 0
    for (a in arrows) { print "allowed upward arrow: " a; count++ }
    if (count >= 5) { print count " folders include a higher folder; at most 4 may"; failed = 1 }
    exit failed
}' $files
