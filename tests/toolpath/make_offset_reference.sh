#!/bin/sh
# Writes tests/toolpath/data/offset_store_reference.txt, the digests of the offset engine's store
# files that OffsetStoreReference compares against, with the engine as it stood before the grid and
# tracing rework (commit 8e9d671). Run from the top of a work tree whose build-test tree is
# configured as in scripts/build-test.sh:
#   tests/toolpath/make_offset_reference.sh [commit]
# The engine's sources are taken from the commit for the build and put back afterwards.
set -e
commit=${1:-8e9d671}
engine="kernel/OffsetEngine.h kernel/offset/OffsetEngine_internal.h kernel/offset/OffsetEngine_walk.h
kernel/offset/OffsetEngine_grid.cpp kernel/offset/OffsetEngine_stage1.cpp
kernel/offset/OffsetEngine_trace.cpp kernel/offset/OffsetEngine_stage2.cpp"
saved=$(mktemp -d)
for f in $engine; do
    mkdir -p "$saved/$(dirname "$f")"
    if [ -f "$f" ]; then cp "$f" "$saved/$f"; fi
done
restore() {
    for f in $engine; do
        if [ -f "$saved/$f" ]; then cp "$saved/$f" "$f"; else rm -f "$f"; fi
    done
    rm -rf "$saved"
}
trap restore EXIT
for f in $engine; do git show "$commit:$f" > "$f"; done
taskset -c 2-7 cmake --build build-test --target tests_toolpath -j 2
VUMO_OFFSET_REFERENCE_WRITE="$PWD/tests/toolpath/data/offset_store_reference.txt" \
    build-test/tests/tests_toolpath --gtest_brief=1 --gtest_filter='OffsetStoreReference.*'
