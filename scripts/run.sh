#!/usr/bin/env bash
# Builds a release build and starts the program; an optional argument names a data file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-release --target dezavu
exec ./build-release/dezavu "$@"
