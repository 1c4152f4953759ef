#!/usr/bin/env bash
# Builds and tests the program twice: as run.sh builds it (the system's g++, Release), and with
# clang under the sanitizers; then runs each fuzz target of the clang build briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export QT_QPA_PLATFORM=offscreen

echo "== release build (as run.sh builds it)"
source scripts/release-build.sh
configure_release_build
cmake --build build-release
ctest --test-dir build-release --output-on-failure -j"$(nproc)"

echo "== sanitizer build (clang, AddressSanitizer, UndefinedBehaviorSanitizer, fuzz coverage)"
source scripts/test-build.sh
configure_test_build
cmake --build build-test
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
FUZZ_BUILT=1 FUZZ_SECONDS="${FUZZ_SECONDS:-20}" bash scripts/fuzz.sh
