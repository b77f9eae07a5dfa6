#!/usr/bin/env bash
# Installs what Vumo needs, builds it with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (one build for the tests, the fuzz targets and the benchmarks), runs
# every test, then every fuzz target for a short time and every benchmark once at its smallest
# size.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build-test.sh
(
  cd build-test
  # Every test at once, the real-window sessions among them (each with its own virtual X server),
  # the longest first. The two long sessions spend most of their time waiting for the program's
  # answers (a quarter of a core each), so two jobs more than cores keep the cores busy meanwhile.
  ctest --output-on-failure -j "$(($(nproc) + 2))"
)
VUMO_FUZZ_BUILD=build-test bash scripts/fuzz.sh
VUMO_BENCH_BUILD=build-test bash scripts/bench-smoke.sh
