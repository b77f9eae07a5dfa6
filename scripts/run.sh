#!/usr/bin/env bash
# Installs what Vumo needs, builds it into build/vumo/ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUMO_TESTS=OFF -DVUMO_BENCH=OFF
cmake --build build
exec build/vumo/vumo "$@"
