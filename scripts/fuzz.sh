#!/usr/bin/env bash
# Runs each libFuzzer target on its corpus, with leak detection on. By default each target runs
# FUZZ_RUNS inputs (1,000,000: from about a quarter of an hour to several hours a target, see
# README.md); with FUZZ_SECONDS set, each stops after that many seconds instead if it gets there
# first (the test command runs them for 20 seconds each). The targets come from the test build
# (built here unless FUZZ_BUILT is set).
# Each target's corpus grows between runs in FUZZ_CORPUS (default ~/.cache/dezavu-fuzz/<target>/,
# outside the work tree), seeded from tests/fuzz/corpus/<target>/. Every target runs even after
# one finds something; a finding's input is left as crash-*, leak-* or timeout-* in the current
# folder, and the script ends with failure once all have run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/test-build.sh
# A small quarantine for freed memory: with the default (256 MB) every input of a target that
# builds a sheet or writes a file runs on fresh pages, several times slower.
export ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=16"
targets=(fuzz_script fuzz_rtf fuzz_ini fuzz_sheet_text fuzz_paste fuzz_file_bytes fuzz_sheet_edits
         fuzz_plot_settings fuzz_data_file)
if [ -z "${FUZZ_BUILT:-}" ]; then
  configure_test_build
  cmake --build build-test --target "${targets[@]}"
fi
limits=(-runs="${FUZZ_RUNS:-1000000}")
if [ -n "${FUZZ_SECONDS:-}" ]; then limits+=(-max_total_time="$FUZZ_SECONDS"); fi
corpora="${FUZZ_CORPUS:-${XDG_CACHE_HOME:-$HOME/.cache}/dezavu-fuzz}"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
failed=()
for t in "${targets[@]}"; do
  mkdir -p "$corpora/$t"
  cp -n tests/fuzz/corpus/"$t"/* "$corpora/$t"/ 2>/dev/null || true
  echo "== $t (corpus $corpora/$t)"
  if ! QT_QPA_PLATFORM=offscreen build-test/tests/fuzz/"$t" "$corpora/$t" "${limits[@]}" \
       -max_len=4096 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 >"$logs/$t.log" 2>&1; then
    grep -v -E '^#[0-9]+\s+(NEW|REDUCE|pulse)' "$logs/$t.log" | tail -n 80
    echo "$t: finding, see above"
    failed+=("$t")
    continue
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' "$logs/$t.log"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]}"
  exit 1
fi
