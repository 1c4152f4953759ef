#!/usr/bin/env bash
# Builds a release build and starts the program; an optional argument names a data file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
source scripts/release-build.sh
configure_release_build
cmake --build build-release --target dezavu
exec ./build-release/dezavu "$@"
