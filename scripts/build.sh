#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, ccache). Usage: scripts/build.sh [extra cmake args]
set -euo pipefail
cd "$(dirname "$0")/.."
"$PWD/scripts/setup.sh"
cmake -S . -B build -G Ninja "$@" >/dev/null
cmake --build build -j "$(nproc)"
