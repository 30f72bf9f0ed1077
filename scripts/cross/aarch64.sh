#!/usr/bin/env bash
# ARM64 Linux, built with Debian's cross compiler and run through qemu-user (called directly,
# with the target's libraries from /usr/aarch64-linux-gnu; binfmt is not needed). long double
# is binary128 there, so the build computes in the software extended type, which must give the
# x86-64 bits. Called by scripts/cross.sh aarch64 [--check | --run ARGS...].
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$CROSS_ROOT/build-aarch64"
toolchain="$CROSS_ROOT/cmake/toolchains/aarch64-linux-gnu.cmake"
cross_find_runner() {
    local qemu
    qemu="$(cross_find_program qemu-aarch64 qemu-user)" || return 1
    runner=("$qemu" -L /usr/aarch64-linux-gnu)
}
runner_name=qemu-aarch64
cli="$build/bin/talvane-cli"
packages=(g++-aarch64-linux-gnu qemu-user)

# scripts/release.sh sources this file for its settings and functions alone.
[ -n "${CROSS_DEFINE_ONLY:-}" ] && return 0
cross_main aarch64 "$@"
