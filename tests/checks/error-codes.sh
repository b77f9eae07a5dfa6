#!/usr/bin/env bash
# Fails when a literal number is given to PendingErrorCode: every code has its name in
# state/ErrorCodes.h, where its box and messages are, and the code names it there
# (PendingErrorCode = Code(ErrorCode::ChainNoData)). Strings and // comments are not code.
set -euo pipefail
cd "$1"

files=$(git ls-files '*.cpp' '*.h' 2>/dev/null ||
    find . \( -name '*.cpp' -o -name '*.h' \) -not -path './build*' | sed 's|^\./||')
files=$(printf '%s\n' $files | grep -v '^state/ErrorCodes\.h$' || true)

# shellcheck disable=SC2086
bad=$(printf '%s\n' $files | xargs grep -l 'PendingErrorCode' 2>/dev/null | xargs -r perl -0777 -ne '
    my $text = $_;
    # Blank out string and character literals and comments, keeping the line breaks.
    $text =~ s{("(?:\\.|[^"\\\n])*"|\x27(?:\\.|[^\x27\\\n])\x27|//[^\n]*|/\*.*?\*/)}{
        (my $k = $1) =~ s/[^\n]/ /g; $k }gse;
    # A number right after "=", or as a branch of a choice, in the statement that sets it.
    while ($text =~ /\bPendingErrorCode\s*=(?!=)(?:\s*[-+]?\s*\d|[^;{}]*?[?:]\s*[-+]?\d)/g) {
        my $line = 1 + (substr($text, 0, $-[0]) =~ tr/\n//);
        my $source = (split /\n/, $_)[$line - 1];
        print "$ARGV:$line: $source\n";
    }
' || true)

if [ -n "$bad" ]; then
    echo "A number given to PendingErrorCode; name its code from state/ErrorCodes.h:" >&2
    printf '%s\n' "$bad" >&2
    exit 1
fi
