#!/usr/bin/env bash
# Fails when a file of the kernel floor (kernel/) does what only commands may do: open a dialog,
# a message box or the progress bar, poll Esc, set PendingErrorCode, or choose a work file of the
# program folder. Engines get a TProgress, return an ErrorCode and are handed the paths they
# work on. Comments may name all of these.
set -euo pipefail
cd "$1"

# Headers whose only business is the user interface of a command.
headers='platform/(HDialogs|HParamDialog|FeatureParamDialog|HInputBoxes|SharedDialogs|PendingError)\.h|state/WorkFiles\.h'
# Calls that ask the user, show a box or move the progress bar.
calls='(Vec)?CheckEscCancel[A-Za-z]*|EscapeAbort[A-Za-z]*|KeyPressed|ReadKey|AskCancel|AskMessageBox[A-Za-z]*|AskYesNo[A-Za-z0-9]*|ShowInfo|ShowError[A-Za-z]*|ShowTextBuffer|ShowChoiceDialog|ShowParamDialog|ParamDialog[A-Za-z]*|ShowPendingError|ShowLabelValuePanel|ReportFeatureMissing|StartProgress|BeginProgress|ClearProgressBar|StepProgress|ShowProgress|UpdateProgress|BeginSubProgress|SetSubProgressSteps|EndSubProgress|WorkFile'
# The names of the work files and of their families.
names=$(sed -n 's/^inline constexpr char \(k[A-Za-z0-9_]*\)\[\] = .*/\1/p; s/^inline std::string \([A-Za-z0-9_]*\)(.*/\1/p' \
    state/WorkFiles.h | paste -sd '|' -)

# Files that still do a command's work and wait to be split into engine and command, each with
# what it still does. The list only shrinks: a file on it that has become pure fails the check
# until it is taken off.
unfinished=(
    kernel/offset/OffsetCommands.cpp       # the offset engine on the program folder's store
    kernel/offset/OffsetClearing.cpp       # retries through the pending error and work files
    kernel/offset/OffsetClearing_parts.cpp # the same
    kernel/paths/ContourClosing.cpp        # the contour closing command and its messages
)

files=$(git ls-files 'kernel/*.cpp' 'kernel/*.h' 2>/dev/null ||
    find kernel \( -name '*.cpp' -o -name '*.h' \))

# Prints what the given files do that they must not; fails when they do any of it.
check() {
    awk -v headers="$headers" -v calls="$calls" -v names="$names" '
function report(why) {
    print FILENAME ":" FNR ": " why
    failed = 1
}
BEGIN { failed = 0 }
{
    line = $0
    if (match(line, /^[ \t]*#[ \t]*include[ \t]*"[^"]+"/)) {
        header = line
        sub(/^[^"]*"/, "", header)
        sub(/".*$/, "", header)
        if (header ~ ("^(" headers ")$")) report("includes " header ", which only commands may use")
        next
    }
    # The code before a line comment; block comment lines are skipped.
    if (line ~ /^[ \t]*(\/\*|\*)/) next
    sub(/\/\/.*$/, "", line)
    code = line
    gsub(/"([^"\\]|\\.)*"/, "\"\"", code)
    # A member of that name (a hook the frame installed, such as FontEngine.AskYesNo) is not one.
    if (match(code, "(^|[^A-Za-z0-9_.>])(" calls ")[ \t]*\\(")) {
        name = substr(code, RSTART, RLENGTH)
        sub(/^[^A-Za-z]/, "", name)
        sub(/[ \t]*\($/, "", name)
        report("calls " name ": a dialog, the progress bar, Esc or a work file of a command")
    }
    if (code ~ /TScreenProgress|SharedDialogs[ \t]*\./)
        report("runs the user interface of a command")
    if (code ~ /(^|[^A-Za-z0-9_])PendingErrorCode[ \t]*([-+*\/|&^]?=[^=]|\+\+|--)/ ||
        code ~ /(\+\+|--)[ \t]*PendingErrorCode/)
        report("sets PendingErrorCode; an engine returns its ErrorCode")
    if (names != "" && match(code, "(^|[^A-Za-z0-9_])(" names ")([^A-Za-z0-9_]|$)")) {
        name = substr(code, RSTART, RLENGTH)
        gsub(/[^A-Za-z0-9_]/, "", name)
        report("names the work file " name "; the caller hands the path down")
    }
}
END { exit failed }' "$@"
}

failed=0
for f in "${unfinished[@]}"; do
    if [ -e "$f" ] && check "$f" >/dev/null; then
        echo "$f: does no command's work any more; take it off the unfinished list"
        failed=1
    fi
done
# shellcheck disable=SC2086
pure=$(printf '%s\n' $files | grep -vxF -f <(printf '%s\n' "${unfinished[@]}") || true)
# shellcheck disable=SC2086
check $pure || failed=1
exit $failed
