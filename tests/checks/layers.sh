#!/usr/bin/env bash
# Fails when the folders of the program do not form layers. The layers, from the bottom (README,
# "Layout"):
#   0 platform/host   the host layer
#   1 state           the shared program state and the records every layer exchanges
#   2 platform        drawing, files and widgets
#   3 vectordata      vector records in files, data-file handles, layers, selection, undo
#   4 kernel          what the engines share: the tool table and the tool's shape, tool blocks,
#                     paths, the offset and hatch engines, the feature paths, the engine files
#   5 the engines     toolpath, construct, cam, fonts, text, ncout, exchange, machine, pictures,
#                     relief, drawing: each includes the kernel and what lies below, never
#                     another engine's folder
#   6 frame           menus, dispatchers, start-up
#   7 app             the program entry
# Three rules: no include points to a higher layer; no engine folder includes another; the top
# folders form no cycle. An include that breaks a rule stands in `allowed` below, and the line
# above it in its file is a comment that says why; the list only shrinks.
set -euo pipefail
cd "$1"

# Allowed exceptions, one "including file -> included header" each. Each is an engine's command
# run whole by an operation of another engine, notices and work files included; they go once
# those commands are split into an engine in the kernel and a shell.
allowed=(
    "cam/contour/ContourOffset.cpp -> construct/OffsetRuns.h"
    "cam/contour/ContourOffset.cpp -> construct/OpenOffset.h"
    "cam/contour/InlayMilling.cpp -> construct/PathSort.h"
    "cam/sim/Simulat1.h -> relief/generators/ToolStamping.h"
    "cam/stamp/ToolSetStamp.cpp -> construct/ContourMerge.h"
    "construct/CutterTracks.cpp -> toolpath/features/FeatureMilling.h"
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
    if (path ~ /^vectordata\//) return 3
    if (path ~ /^kernel\//) return 4
    if (path ~ /^(toolpath|construct|cam|fonts|text|ncout|exchange|machine|pictures|relief|drawing)\//)
        return 5
    if (path ~ /^frame\//) return 6
    if (path ~ /^app\//) return 7
    return -1
}
function top(path) { sub(/\/.*$/, "", path); return path }
function cycleFrom(node, depth,    i, j, next_, cycle) {
    # Depth-first search over the top folders; a folder on the current path reached again
    # closes a cycle, which is printed from that folder round.
    colour[node] = 1
    stack[depth] = node
    for (i = 1; i <= outCount[node]; i++) {
        next_ = out[node, i]
        if (colour[next_] == 1) {
            for (j = depth; stack[j] != next_; j--) {}
            cycle = next_
            for (j++; j <= depth; j++) cycle = cycle " -> " stack[j]
            print "the top folders form a cycle: " cycle " -> " next_
            failed = 1
        } else if (colour[next_] == 0) cycleFrom(next_, depth + 1)
    }
    colour[node] = 2
}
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
        breaks = ""
        if (to > from) breaks = "includes " header " from a higher layer"
        else if (to == 5 && from == 5 && top(header) != top(FILENAME))
            breaks = "includes " header " from another engine folder"
        entry = FILENAME " -> " header
        if (breaks != "" && !(entry in allowed)) {
            print FILENAME ":" FNR ": " breaks
            failed = 1
        } else if (breaks != "" && previous !~ /^[ \t]*\/\//) {
            print FILENAME ":" FNR ": the allowed include of " header " needs a comment above it"
            failed = 1
        } else if (breaks != "") {
            exceptions[entry] = 1
        }
        if (to >= 0 && top(header) != top(FILENAME) && !((top(FILENAME), top(header)) in edge)) {
            edge[top(FILENAME), top(header)] = 1
            outCount[top(FILENAME)]++
            out[top(FILENAME), outCount[top(FILENAME)]] = top(header)
            nodes[top(FILENAME)] = 1
        }
    }
    previous = $0
}
END {
    for (node in nodes) if (colour[node] == 0) cycleFrom(node, 1)
    count = 0
    for (e in exceptions) { print "allowed exception: " e; count++ }
    if (count > 6) { print count " includes are allowed exceptions; at most 6 may be"; failed = 1 }
    exit failed
}' $files
