# Windows x86-64 with Debian's MinGW-w64 compiler, its POSIX threads variant (std::thread);
# programs and tests run through Wine. long double is the x87 type there: the hardware path.
# The programs are linked statically, so that they need no MinGW DLL beside them.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake \
#         -DTALVANE_CROSS_STAGING=...   (scripts/cross.sh windows does all of it)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(TALVANE_CROSS_SYSROOT /usr/x86_64-w64-mingw32)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The programs and tests run through Wine's own 64-bit loader TALVANE_WINE (the wine package's
# wrapper script is not needed; scripts/cross/windows.sh passes the installed one's path), in
# the Wine prefix TALVANE_WINE_PREFIX when one is given (else Wine's default, ~/.wine), with
# Wine's own messages off, through scripts/cross/wine-run.sh, which starts a program again when
# Wine failed to start it at all.
set(TALVANE_WINE_PREFIX "" CACHE PATH "The Wine prefix the programs and tests run in")
set(TALVANE_WINE "" CACHE FILEPATH "Wine's 64-bit loader (Debian's wine64: /usr/lib/wine/wine64)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TALVANE_WINE_PREFIX TALVANE_WINE)
if(TALVANE_WINE)
    set(talvane_wine ${TALVANE_WINE})
elseif(EXISTS /usr/lib/wine/wine64)
    set(talvane_wine /usr/lib/wine/wine64)
else()
    set(talvane_wine wine64)
endif()
set(talvane_wine_run bash;${CMAKE_CURRENT_LIST_DIR}/../../scripts/cross/wine-run.sh;${talvane_wine})
if(TALVANE_WINE_PREFIX)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        /usr/bin/env;WINEPREFIX=${TALVANE_WINE_PREFIX};WINEDEBUG=-all;${talvane_wine_run})
else()
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env;WINEDEBUG=-all;${talvane_wine_run})
endif()
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)
