#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program.
# Any arguments are ignored by the program; use build/bin/talvane-cli for the command line.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target talvane talvane-cli
exec ./build/bin/talvane
