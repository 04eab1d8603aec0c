#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the data in build/Data.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
exec ./build/lanshi-receipt "$@"
