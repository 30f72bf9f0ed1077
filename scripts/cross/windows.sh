#!/usr/bin/env bash
# Windows x86-64, built with Debian's MinGW-w64 compiler (the POSIX threads variant, for
# std::thread) and run through Wine, in a Wine prefix of its own inside the build folder.
# long double is the x87 type there: the hardware path, as on Linux x86-64. Called by
# scripts/cross.sh windows [--check | --run ARGS...].
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$CROSS_ROOT/build-windows"
toolchain="$CROSS_ROOT/cmake/toolchains/x86_64-w64-mingw32.cmake"
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
runner_name=wine64
cli="$build/bin/talvane-cli.exe"
packages=(g++-mingw-w64-x86-64-posix wine64)

# A new Wine prefix takes a while to set up (about 20 s): once, before anything runs in it.
# Then a wine server that stays 60 s after the last program ends: by default it leaves after 3 s,
# and a program started while it was leaving failed with "wine client error: recvmsg:
# Connection reset by peer" (two tests of a ctest run, now and then).
# Wine's own 64-bit loader: Debian's wine64 package puts it in /usr/lib/wine, outside PATH.
# Programs run through wine-run.sh, which starts a program again when Wine failed to start it.
cross_find_runner() {
    wine="$(cross_find_program wine64 wine64 /usr/lib/wine/wine64)" || return 1
    runner=(bash "$CROSS_ROOT/scripts/cross/wine-run.sh" "$wine")
}

cross_prepare_runner() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        "$wine" wineboot --init >/dev/null 2>&1 || true
    fi
    local server
    server="$(cross_find_program wineserver wine64 "$(dirname "$wine")/wineserver")" || return 1
    # (When a server runs already, this one leaves at once, status 2, and that one serves.)
    "$server" -p60 2>/dev/null || true
}

cross_extra_cmake_args() {
    echo "-DTALVANE_WINE_PREFIX=$WINEPREFIX"
    echo "-DTALVANE_WINE=$wine"
}

# scripts/release.sh sources this file for its settings and functions alone.
[ -n "${CROSS_DEFINE_ONLY:-}" ] && return 0
cross_main windows "$@"
