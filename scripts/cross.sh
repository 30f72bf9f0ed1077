#!/usr/bin/env bash
# Builds and tests Talvane for another target on this Debian x86-64 machine, and runs the
# target's talvane-cli there.
#
#   scripts/cross.sh TARGET             installs what the target needs, configures and builds
#                                       the core, talvane-cli and the core's test programs in
#                                       build-TARGET, runs the tests through the target's
#                                       emulator and checks the golden outputs byte for byte
#   scripts/cross.sh TARGET --check     quick: talvane-cli alone, the golden JSON outputs
#                                       compared byte for byte, with timings, and when the
#                                       x86-64 build/bin/talvane-cli is there, the reports,
#                                       the batch and scripts/cross/option-cases.txt against
#                                       its outputs
#   scripts/cross.sh TARGET --install   only installs the Debian packages the target needs
#   scripts/cross.sh TARGET --run ARGS  runs the target's talvane-cli with ARGS; its standard
#                                       output, standard error and exit status pass through
#
# TARGET: aarch64 (ARM64 Linux, through qemu-user), windows (x86-64, through Wine) or wasm
# (WebAssembly, through node). Each target's steps are in scripts/cross/TARGET.sh.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

usage() {
    echo "usage: scripts/cross.sh aarch64|windows|wasm [--check | --install | --run ARGS...]" >&2
    exit 2
}

[ $# -ge 1 ] || usage
target="$1"
shift
case "$target" in
    aarch64 | windows | wasm) ;;
    *) usage ;;
esac
script="$here/cross/$target.sh"
if [ ! -f "$script" ]; then
    echo "cross.sh: scripts/cross/$target.sh is not there" >&2
    exit 2
fi
exec bash "$script" "$@"
