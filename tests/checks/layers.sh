#!/usr/bin/env bash
# Fails when a folder of the program includes a folder of a higher layer. The layers, from the
# bottom: the host layer; the shared program state; the platform's drawing, files and widgets;
# the vector data; the engines (one floor: they may include each other); the frame's menus,
# dispatchers and start-up; the program entry. A few includes may point upward; each is listed
# below as an allowed exception and carries a comment on the line above it that says why.
set -euo pipefail
cd "$1"

# The layer of a path: its longest matching folder.
layer_of() {
    case "$1" in
    platform/host/*) echo 0 ;;
    state/*) echo 1 ;;
    platform/*) echo 2 ;;
    vectordata/files/*) echo 4 ;;
    vectordata/*) echo 3 ;;
    toolpath/* | construct/* | cam/* | fonts/* | text/* | ncout/* | exchange/* | machine/* | \
        pictures/* | relief/*) echo 4 ;;
    frame/*) echo 5 ;;
    app/*) echo 6 ;;
    *) echo -1 ;;
    esac
}

# Allowed upward includes: "including file -> included header".
allowed=(
)

files=$(git ls-files '*.cpp' '*.h' 2>/dev/null ||
    find . \( -name '*.cpp' -o -name '*.h' \) -not -path './build*' | sed 's|^\./||')
failed=0
declare -A arrows=()
for f in $files; do
    from=$(layer_of "$f")
    [ "$from" -ge 0 ] || continue
    while IFS=: read -r line header; do
        to=$(layer_of "$header")
        [ "$to" -gt "$from" ] || continue
        entry="$f -> $header"
        ok=0
        for a in "${allowed[@]}"; do [ "$a" = "$entry" ] && ok=1; done
        if [ $ok = 1 ]; then
            above=$(sed -n "$((line - 1))p" "$f")
            if [[ ! "$above" =~ ^[[:space:]]*// ]]; then
                echo "$f:$line: the allowed upward include of $header needs a comment above it"
                failed=1
            fi
            arrows["${f%/*} -> ${header%/*}"]=1
            continue
        fi
        echo "$f:$line: includes $header from a higher layer"
        failed=1
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/[^"]*"' "$f" |
        sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/')
done
if [ ${#arrows[@]} -ge 5 ]; then
    echo "${#arrows[@]} folders include a higher folder; at most 4 may"
    failed=1
fi
for a in "${!arrows[@]}"; do echo "allowed upward arrow: $a"; done
exit $failed
