#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build folder of their own and runs each briefly
# on a scratch copy of its seed corpus. FUZZ_SECONDS sets the time per target (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDEZAVU_TESTS=ON -DDEZAVU_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake --build "$dir" --target fuzz_script_compile -j4
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/fuzz/corpus/* "$corpus"/
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "$dir"/tests/fuzz/fuzz_script_compile "$corpus" -max_total_time="${FUZZ_SECONDS:-60}" \
  -max_len=4096 -rss_limit_mb=4096 -timeout=10 -print_final_stats=1
