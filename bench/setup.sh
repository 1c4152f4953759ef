#!/usr/bin/env bash
# Installs the benchmarks' peers when missing: pandas for python3 (read_csv, to_csv, sort_values)
# and R's data.table (fread, fwrite, setorder). The benchmarks run without them and name the
# peer they left out.
set -euo pipefail
pkgs=(python3 python3-pandas r-base-core r-cran-data.table)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" = 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
