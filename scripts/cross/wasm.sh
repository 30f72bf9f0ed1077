#!/usr/bin/env bash
# WebAssembly, built with Debian's Emscripten and run by Node.js: talvane-cli.js sees the host's
# files under their own paths (NODERAWFS), so --controls, batch files and --draws work as on the
# host. long double is binary128 there, so the build computes in the software extended type, which
# must give the x86-64 bits; there are no threads, and the analysis takes its one-thread path.
# The build also makes the offline page, build-wasm/web/talvane.html (web/). Called by
# scripts/cross.sh wasm [--check | --run ARGS...].
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$CROSS_ROOT/build-wasm"
toolchain="$CROSS_ROOT/cmake/toolchains/wasm-emscripten.cmake"
cross_find_runner() {
    local node
    node="$(cross_find_program node nodejs)" || return 1
    cross_find_program em++ emscripten >/dev/null || return 1
    runner=("$node")
}
runner_name=node
cli="$build/bin/talvane-cli.js"
# Emscripten brings clang, lld, binaryen and Node.js's acorn; a Node.js is there already when
# the nodejs package is (Debian's, or another that provides it).
packages=(emscripten nodejs)

# Release: optimised and linked whole (the toolchain file's -flto), without debug information.
# The core's test programs are not built for WebAssembly: the golden outputs, the x86-64
# reports and the libc++ check below are what this target is checked by.
cross_extra_cmake_args() {
    echo -DCMAKE_BUILD_TYPE=Release
    echo -DTALVANE_BUILD_TESTS=OFF
}

# --run asks for an executable file: Emscripten writes its .js without the executable bit.
if [ -f "$cli" ] && [ ! -x "$cli" ]; then
    chmod +x "$cli"
fi
# std::to_chars and std::from_chars of double, which Emscripten's libc++ lacks and
# wasm-libcxx-compat.h gives: the same program built for the build machine (libstdc++) and for
# WebAssembly must print the same conversions of edge and pseudo-random values.
check_libcxx_compat() {
    local work="$build/libcxx-compat" source="$CROSS_ROOT/tests/web/libcxx_compat_check.cpp"
    local count="${CROSS_COMPAT_COUNT:-20000}"
    mkdir -p "$work"
    g++ -std=c++20 -O2 "$source" -o "$work/native"
    NODE_PATH=/usr/share/nodejs em++ -std=c++20 -O2 -fexceptions \
        -include "$CROSS_ROOT/cmake/toolchains/wasm-libcxx-compat.h" -sENVIRONMENT=node \
        -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 \
        "$source" -o "$work/wasm.js"
    "$work/native" "$count" >"$work/native.txt"
    node "$work/wasm.js" "$count" >"$work/wasm.txt"
    if cmp -s "$work/native.txt" "$work/wasm.txt"; then
        echo "   same: $(wc -l <"$work/native.txt") lines of conversions"
    else
        echo "   DIFFER ($work/native.txt, $work/wasm.txt):"
        diff "$work/native.txt" "$work/wasm.txt" | head -10
        return 1
    fi
}

# scripts/release.sh sources this file for its settings and functions alone.
[ -n "${CROSS_DEFINE_ONLY:-}" ] && return 0
# (--run does not come back; a failed check or build ends the script here.)
cross_main wasm "$@"
cross_step "the libc++ stand-ins against libstdc++ (tests/web/libcxx_compat_check.cpp)"
check_libcxx_compat
cross_step_done
