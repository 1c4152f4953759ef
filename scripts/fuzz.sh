#!/usr/bin/env bash
# Runs each libFuzzer target on a scratch copy of its seed corpus (tests/fuzz/corpus/<target>/),
# with leak detection on. By default each target runs FUZZ_RUNS inputs (1,000,000: from about a
# quarter of an hour to several hours a target, see README.md); with FUZZ_SECONDS set, each
# stops after that many seconds instead if it gets there first (the test command runs them for
# 20 seconds each). The targets come from the test build (built here unless FUZZ_BUILT is set).
# A finding stops the script with the fuzzer's report; its input is left as crash-*, leak-* or
# timeout-* in the current folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/test-build.sh
# A small quarantine for freed memory: with the default (256 MB) every input of a target that
# builds a sheet or writes a file runs on fresh pages, several times slower.
export ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=16"
targets=(fuzz_script fuzz_rtf fuzz_ini fuzz_sheet_text fuzz_paste fuzz_plot_settings fuzz_data_file)
if [ -z "${FUZZ_BUILT:-}" ]; then
  configure_test_build
  cmake --build build-test --target "${targets[@]}"
fi
limits=(-runs="${FUZZ_RUNS:-1000000}")
if [ -n "${FUZZ_SECONDS:-}" ]; then limits+=(-max_total_time="$FUZZ_SECONDS"); fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for t in "${targets[@]}"; do
  mkdir -p "$scratch/$t"
  cp tests/fuzz/corpus/"$t"/* "$scratch/$t"/
  echo "== $t"
  if ! QT_QPA_PLATFORM=offscreen build-test/tests/fuzz/"$t" "$scratch/$t" "${limits[@]}" \
       -max_len=4096 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 >"$scratch/$t.log" 2>&1; then
    grep -v -E '^#[0-9]+\s+(NEW|REDUCE|pulse)' "$scratch/$t.log" | tail -n 80
    echo "$t: finding, see above"
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' "$scratch/$t.log"
done
