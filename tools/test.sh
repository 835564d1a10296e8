#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build (which also
# builds the benchmarks) and the AddressSanitizer + UBSan build.
#   tools/test.sh            both builds
#   tools/test.sh release    one preset only (release, asan or debug)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh

presets=("$@")
if ((${#presets[@]} == 0)); then presets=(release asan); fi
jobs=$(nproc)

for preset in "${presets[@]}"; do
  echo "== ${preset}: configure and build"
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}" -j "${jobs}"
  echo "== ${preset}: tests"
  ctest --preset "${preset}" -j "${jobs}"
done
