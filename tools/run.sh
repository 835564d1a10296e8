#!/usr/bin/env bash
# Installs what is missing, builds the release game and runs it. Arguments go to the game
# (for example --headless, --seconds 10, --dump -).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target stacksquad
exec ./build/release/app/stacksquad "$@"
