#!/usr/bin/env bash
# Configures and builds the sanitizer build in build-test/: the program, the tests, the
# libFuzzer targets and the benchmarks, compiled once with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, so that CI fails when any of them does not compile.
# scripts/test.sh and scripts/fuzz.sh build with it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VUMO_TEST_BUILD:-build-test}
# A build folder configured with another compiler (g++, before the tests and fuzz targets shared
# one build) is configured afresh.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVUMO_TESTS=ON -DVUMO_FUZZ=ON -DVUMO_BENCH=ON -DVUMO_WERROR=ON -DVUMO_PCH=ON >/dev/null
cmake --build "$build"
