#!/usr/bin/env bash
# Builds everything with the sanitizers and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDEZAVU_TESTS=ON -DDEZAVU_BENCH=ON \
      -DDEZAVU_SANITIZE=ON
cmake --build build-test
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
if [ -x scripts/fuzz.sh ]; then bash scripts/fuzz.sh; fi
