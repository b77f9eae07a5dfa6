#!/usr/bin/env bash
# Installs what Vumo needs, builds it with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVUMO_SANITIZE=ON -DVUMO_TESTS=ON
cmake --build build-test
cd build-test
ctest --output-on-failure -j "$(nproc)"
