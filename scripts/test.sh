#!/usr/bin/env bash
# Installs what Vumo needs, builds and runs the fuzz targets for a short time each, builds Vumo
# with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/fuzz.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVUMO_SANITIZE=ON -DVUMO_TESTS=ON -DVUMO_WERROR=ON
cmake --build build-test
cd build-test
ctest --output-on-failure -j "$(nproc)" -LE window
# The real window under a virtual X server, on its own: a loaded machine makes the X server slow.
ctest --output-on-failure -L window
