#!/usr/bin/env bash
# Builds everything with the sanitizers and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDEZAVU_TESTS=ON -DDEZAVU_BENCH=ON \
      -DDEZAVU_SANITIZE=ON
# Qt's moc step can miss headers added since the folder was configured; make it look again.
find build-test -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build-test
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
if [ -x scripts/fuzz.sh ]; then bash scripts/fuzz.sh; fi
