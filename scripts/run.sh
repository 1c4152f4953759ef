#!/usr/bin/env bash
# Builds a release build and starts the program; an optional argument names a data file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
# Qt's moc step can miss headers added since the folder was configured; make it look again.
find build-release -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build-release --target dezavu
exec ./build-release/dezavu "$@"
