#!/usr/bin/env bash
# Fails when a C++ file other than state/WorkFiles.h spells out the name of a work file of the
# program folder: a name that state/WorkFiles.h holds, a member of a numbered family ("Layer3.TMP",
# "WLayer0.TMP", "RelSichU2.TMP", "CAMEdQDat001.TMP", ...), any name of the "VekAR" family, or the
# stem of a family ("WLayer", "CAMEdQDat", ...) that would build such a name. Case does not matter
# (the host layer matches names without regard to case). Comments and raw strings may name them.
# /work/scripts65/workfiles.py replaces such literals by the header's names.
set -euo pipefail
cd "$1"

header=state/WorkFiles.h
candidates='"[A-Za-z0-9_]+\.[A-Za-z0-9]{2,3}"|"(W|P)Layer"|"RelSich[UR]?"|"RelLay"|"CAMEdQDat"|"Vek(AR|Ar|H2R)[A-Za-z0-9]*"'

{
    # The header's names first, then the candidate lines of every other file.
    sed -n 's/^inline constexpr char k[A-Za-z0-9_]*\[\] = "\([^"]*\)";$/NAME \1/p' "$header"
    git grep -nIE "$candidates" -- '*.cpp' '*.h' ":!$header" | sed 's/^/LINE /'
} | awk '
function codepart(s,    i, c, q, n) {
    # The text before a // comment that is outside string and character literals.
    q = ""
    n = length(s)
    for (i = 1; i <= n; i++) {
        c = substr(s, i, 1)
        if (q != "") {
            if (c == "\\") { i++; continue }
            if (c == q) q = ""
        } else if (c == "\"") {
            q = c
        } else if (c == "'\''" && !(i > 1 && substr(s, i - 1, 1) ~ /[A-Za-z0-9]/)) {
            q = c
        } else if (substr(s, i, 2) == "//") {
            return substr(s, 1, i - 1)
        }
    }
    return s
}
function workfile(lit,    l) {
    l = tolower(lit)
    if (l in names) return 1
    if (l ~ /^[wp]?layer[0-9]+\.tmp$/) return 1
    if (l ~ /^relsich[ur][0-9]+\.tmp$/ || l ~ /^rellay[0-9]+\.tmr$/) return 1
    if (l ~ /^camedqdat[0-9]+\.tmp$/ || l ~ /^ro[0-9][0-9][0-9][0-9][0-9][0-9]\.tmr$/) return 1
    if (l ~ /^vek(ar|h2r)[a-z0-9]*(\.[a-z0-9]+)?$/) return 1
    if (l ~ /^([wp]layer|relsich[ur]?|rellay|camedqdat)$/) return 1
    return 0
}
$1 == "NAME" { names[tolower($2)] = 1; next }
{
    line = substr($0, 6)
    where = line
    sub(/^[^:]*:[0-9]+:/, "", line)
    where = substr(where, 1, length(where) - length(line) - 1)
    text = line
    sub(/^[ \t]+/, "", text)
    if (text ~ /^(\/\*|\*)/) next
    code = codepart(line)
    # Raw strings are data (layouts, scripts), not names the code opens.
    gsub(/R"\(([^)]|\)[^"])*\)"/, "", code)
    while (match(code, /"[A-Za-z0-9_.]+"/)) {
        lit = substr(code, RSTART + 1, RLENGTH - 2)
        before = RSTART > 1 ? substr(code, RSTART - 1, 1) : ""
        code = substr(code, RSTART + RLENGTH)
        if (before == "\\") continue
        if (workfile(lit)) {
            print where ": the work file name \"" lit "\" belongs in " "state/WorkFiles.h"
            failed = 1
        }
    }
}
END {
    if (length(names) == 0) { print "no names found in state/WorkFiles.h"; exit 1 }
    exit failed
}'
