#!/usr/bin/env bash
# Assembles the R package from r/talvane and the core's sources under src/, builds its source
# tarball, checks it with R CMD check and installs the checked copy into a library folder. First
# it checks that the package's help pages and NAMESPACE are those its roxygen2 comments give
# (scripts/r-docs.sh writes them).
#
# Usage: scripts/r-package.sh [--soft-extended] [--no-check]
#   --soft-extended  compute every extended value in the software type (as on ARM64), in
#                    r/build-soft instead of r/build
#   --no-check       build and install the tarball without checking it
#
# Everything it makes is under r/build (or r/build-soft), never committed:
#   talvane/                  the assembled source package
#   talvane_<version>.tar.gz  the tarball of R CMD build, which `R CMD INSTALL` installs
#   talvane.Rcheck/           R CMD check's log, test output and installed copy
#   library/talvane           the installed package: library(talvane, lib.loc = "r/build/library")
# The core is compiled once, by the check (MAKEFLAGS=-j2 unless MAKEFLAGS is set), and its
# installed copy is the one put in the library folder.
set -euo pipefail
cd "$(dirname "$0")/.."

soft=0
check=1
for arg in "$@"; do
    case "$arg" in
        --soft-extended) soft=1 ;;
        --no-check) check=0 ;;
        *) echo "usage: $0 [--soft-extended] [--no-check]" >&2; exit 2 ;;
    esac
done

build=r/build
extended_flags=""
if [ "$soft" -eq 1 ]; then
    build=r/build-soft
    # The software type for every extended value, and only its fault flags read, as the
    # soft-extended CMake preset builds the core.
    extended_flags="-DTALVANE_SOFT_EXTENDED=1 -DTALVANE_HARDWARE_FAULT_FLAGS=0"
fi
version=$(sed -n 's/^project(talvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "r-package.sh: no version in CMakeLists.txt" >&2; exit 1; }

# The help pages (man/) and NAMESPACE are written by roxygen2 from the #' comments in R/: one
# edited by hand would be lost the next time they are written, and one not written again after a
# comment changed would not say what the comment says.
if ! scripts/r-docs.sh --check; then
    echo "r-package.sh: r/talvane/man or NAMESPACE differ from the roxygen2 comments in" \
         "r/talvane/R; run scripts/r-docs.sh and commit what it changes" >&2
    exit 1
fi

# The core libraries the package computes with (no Qt, no command line), each with the sources
# its CMakeLists.txt lists and every header of its folder.
core_modules=(extended decimal distrib validation analysis files plotdata requests)

rm -rf "$build/talvane" "$build/talvane.Rcheck" "$build/library"
mkdir -p "$build/library"
cp -r r/talvane "$build/talvane"
package="$build/talvane"
objects=()
for module in "${core_modules[@]}"; do
    mkdir -p "$package/src/core/$module"
    cp src/"$module"/*.h "$package/src/core/$module/"
    cp src/"$module"/*.inc "$package/src/core/$module/" 2>/dev/null || true
    sources=$(sed -n "/^add_library(talvane_$module STATIC/,/)/p" "src/$module/CMakeLists.txt" |
              grep -o '[A-Za-z0-9_]*\.cpp')
    [ -n "$sources" ] || { echo "r-package.sh: no sources in src/$module/CMakeLists.txt" >&2; exit 1; }
    for source in $sources; do
        cp "src/$module/$source" "$package/src/core/$module/"
        objects+=("core/$module/${source%.cpp}.o")
    done
done
# The package's configure script fills in the floating-point flags when it is installed.
sed -i -e "s|@VERSION@|$version|g" -e "s|@EXTENDED_FLAGS@|$extended_flags|" \
    -e "s|@CORE_OBJECTS@|${objects[*]}|" "$package/src/Makevars.in"
sed -i "s|@VERSION@|$version|" "$package/DESCRIPTION"
Rscript -e "Rcpp::compileAttributes('$package')" >/dev/null

# Through ccache where it is installed, as the CMake builds compile: R CMD check compiles the
# package in a folder of its own each time, and the core's paths in it are relative, so the
# cache finds the objects of an earlier check of the same sources.
if command -v ccache >/dev/null && [ -z "${R_MAKEVARS_USER:-}" ]; then
    echo "CXX20 = ccache $(R CMD config CXX20)" >"$build/Makevars.ccache"
    export R_MAKEVARS_USER="$PWD/$build/Makevars.ccache" CCACHE_NOHASHDIR=true
fi

cd "$build"
R CMD build talvane >build.log 2>&1 || { cat build.log; exit 1; }
tarball="talvane_$version.tar.gz"
export MAKEFLAGS="${MAKEFLAGS:--j2}"
# The package's files are UTF-8: R CMD check reads them in a UTF-8 locale, or else tries
# en_US.UTF-8 and warns where that locale is not installed (as on a minimal Debian). C.UTF-8 is
# always there.
if [ "$(locale charmap 2>/dev/null)" != "UTF-8" ]; then
    export LC_ALL=C.UTF-8 LANG=C.UTF-8
fi
if [ "$check" -eq 1 ]; then
    _R_CHECK_CRAN_INCOMING_REMOTE_=false R CMD check --no-manual "$tarball"
    # R CMD check ends with status 0 after a WARNING: CI fails on one here.
    if grep -E "^Status: .*(ERROR|WARNING)" talvane.Rcheck/00check.log; then
        echo "r-package.sh: R CMD check gave an ERROR or a WARNING (talvane.Rcheck/00check.log)" >&2
        exit 1
    fi
    cp -r talvane.Rcheck/talvane library/
else
    R CMD INSTALL --library=library "$tarball"
fi
echo "r-package.sh: $build/$tarball installed in $build/library"
