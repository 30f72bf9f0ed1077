#!/usr/bin/env bash
# Windows x86-64, built with Debian's MinGW-w64 compiler (the POSIX threads variant, for
# std::thread) and run through Wine, in a Wine prefix of its own inside the build folder.
# long double is the x87 type there: the hardware path, as on Linux x86-64. Called by
# scripts/cross.sh windows [--check | --run ARGS...].
set -euo pipefail
source "$(dirname "$0")/common.sh"

build="$CROSS_ROOT/build-windows"
toolchain="$CROSS_ROOT/cmake/toolchains/x86_64-w64-mingw32.cmake"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=wine64
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
# Through wine-run.sh, which starts a program again when Wine failed to start it at all.
runner=(bash "$CROSS_ROOT/scripts/cross/wine-run.sh" "$wine")
runner_name=wine64
cli="$build/bin/talvane-cli.exe"
packages=(g++-mingw-w64-x86-64-posix wine64)

# A new Wine prefix takes a while to set up (about 20 s): once, before anything runs in it.
# Then a wine server that stays 60 s after the last program ends: by default it leaves after 3 s,
# and a program started while it was leaving failed with "wine client error: recvmsg:
# Connection reset by peer" (two tests of a ctest run, now and then).
cross_prepare_runner() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        "$wine" wineboot --init >/dev/null 2>&1 || true
    fi
    local server
    server="$(dirname "$wine")/wineserver"
    [ -x "$server" ] || server=wineserver
    # (When a server runs already, this one leaves at once, status 2, and that one serves.)
    "$server" -p60 2>/dev/null || true
}

cross_extra_cmake_args() {
    echo "-DTALVANE_WINE_PREFIX=$WINEPREFIX"
}

cross_main windows "$@"
