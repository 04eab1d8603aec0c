#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test offscreen.
#   ./test.sh [ctest arguments]          the normal build in build/
#   ./test.sh --asan [ctest arguments]   AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/
set -euo pipefail
cd "$(dirname "$0")"
dir=build
config=()
if [ "${1:-}" = "--asan" ]; then
  shift
  dir=build-asan
  config=(-DLANSHI_SANITIZE=ON)
  if command -v ccache >/dev/null; then config+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
fi
./scripts/install-deps.sh
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${config[@]}" >/dev/null
cmake --build "$dir"
export QT_QPA_PLATFORM=offscreen
cd "$dir"
ctest --output-on-failure -j"$(nproc)" "$@"
