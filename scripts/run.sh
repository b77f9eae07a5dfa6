#!/usr/bin/env bash
# Installs what Vumo needs, builds it into build/vumo/ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# clang: it builds the program in less than half of g++'s time, the program runs at least as fast,
# and the tests run on what clang compiles. A folder built with g++ before is configured afresh.
if [ -f build/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build/CMakeCache.txt; then
  rm -rf build/CMakeCache.txt build/CMakeFiles
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVUMO_TESTS=OFF -DVUMO_BENCH=OFF -DVUMO_PCH=ON
cmake --build build
exec build/vumo/vumo "$@"
