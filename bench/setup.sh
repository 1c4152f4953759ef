#!/usr/bin/env bash
# Installs what the benchmarks need when missing: the build's packages and the peers, pandas for
# python3 (read_csv, to_csv, sort_values) and R's data.table (fread, fwrite, setorder). The
# benchmarks run without the peers and name the ones they left out.
set -euo pipefail
bash "$(dirname "$0")/../scripts/deps.sh" python3-pandas r-base-core r-cran-data.table
