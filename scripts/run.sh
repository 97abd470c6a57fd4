#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program beside its delivered account set.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/bin/vorlandCustom "$@"
