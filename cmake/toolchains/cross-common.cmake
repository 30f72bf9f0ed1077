# Shared by the cross toolchain files of this folder (included, after they name the compiler).
#
# TALVANE_CROSS_STAGING is a prefix that scripts/cross/*.sh prepares for the target:
#   include/boost, include/CLI, include/nlohmann  symbolic links to the build machine's
#                                                header-only libraries, and nothing else of
#                                                /usr/include, which belongs to another system;
#   share/cmake/{CLI11,nlohmann_json}             those libraries' CMake package files (links);
#   include/gtest, include/gmock, lib/...         GoogleTest built with the cross compiler.
# Packages are looked for in the staging prefix and the target's own system folder only.

set(TALVANE_CROSS_STAGING "" CACHE PATH
    "The staging prefix of the target's libraries (made by scripts/cross/TARGET.sh)")
# try_compile projects read the toolchain file again: they get the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TALVANE_CROSS_STAGING)

list(APPEND CMAKE_FIND_ROOT_PATH ${TALVANE_CROSS_SYSROOT})
if(TALVANE_CROSS_STAGING)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TALVANE_CROSS_STAGING})
    # Boost.Math is header-only: FindBoost takes the staged headers, not the build machine's
    # BoostConfig, whose include folder is the whole of /usr/include.
    set(Boost_NO_BOOST_CMAKE ON)
    set(BOOST_INCLUDEDIR ${TALVANE_CROSS_STAGING}/include)
    # pkg-config sees the staging prefix only (it holds no MPFR: ln_exp_tests is then left out).
    set(ENV{PKG_CONFIG_LIBDIR} ${TALVANE_CROSS_STAGING}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
