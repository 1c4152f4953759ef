#!/usr/bin/env bash
# Builds everything (tests and fuzz targets, with the sanitizers) and runs every test headless,
# then each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/test-build.sh
configure_test_build
cmake --build build-test
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
FUZZ_BUILT=1 FUZZ_SECONDS="${FUZZ_SECONDS:-20}" bash scripts/fuzz.sh
