# WebAssembly with Debian's Emscripten: talvane-cli runs under Node.js, and web/ makes the
# offline page. Emscripten's own toolchain file (the one emcmake passes) sets the compiler
# and the sysroot; cross-common.cmake adds the staged header-only libraries.
#   cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/wasm-emscripten.cmake \
#         -DTALVANE_CROSS_STAGING=...   (scripts/cross.sh wasm does all of it)
# long double is binary128 there, so the build computes in the software extended type by itself.
# There are no threads (no -pthread): the analysis and the batch take their one-thread paths.

if(DEFINED ENV{EMSCRIPTEN_ROOT})
    set(TALVANE_EMSCRIPTEN_ROOT "$ENV{EMSCRIPTEN_ROOT}")
else()
    set(TALVANE_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
include(${TALVANE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)

# Emscripten's linker runs its JavaScript tools on Node.js, which needs Debian's acorn from
# /usr/share/nodejs: a Node.js from elsewhere does not look there.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# C++ exceptions are caught (Emscripten's default is to abort at a throw): every fault of an
# analysis is an exception. wasm-libcxx-compat.h gives what Emscripten's libc++ 13 lacks.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -include ${CMAKE_CURRENT_LIST_DIR}/wasm-libcxx-compat.h")
# A Release build links the whole program at once (-flto): the software extended type's
# operations are then inlined where they are used, which takes about a third off the analysis.
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O3 -DNDEBUG -flto")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-flto")
# Every program is a Node.js program that sees the host's files under their own paths
# (NODERAWFS), with standard streams that are terminals only when they are
# (wasm-node-stdio.js), instantiates its module at once (Node's fetch cannot read a file path)
# and returns its exit status. The page's module (web/CMakeLists.txt) sets its own environment.
# (Flags given here reach a build folder when it is first configured: after a change, configure
# a new one, or delete its CMakeCache.txt.)
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fexceptions -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1 --pre-js=${CMAKE_CURRENT_LIST_DIR}/wasm-node-stdio.js")
