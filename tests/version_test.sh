#!/usr/bin/env bash
# One version everywhere: the project's (CMakeLists.txt's project()), which the build passes in,
# against what each program and file says. Usage:
#   version_test.sh VERSION SOURCE_DIR BUILD_DIR TALVANE_CLI [TALVANE]
set -euo pipefail
version="$1" source="$2" build="$3" cli="$4" gui="${5:-}"
failures=0
check() {  # check WHAT GOT
    if [ "$2" = "$version" ]; then
        echo "same   $1: $2"
    else
        echo "DIFFER $1: '$2', the project's is $version"
        failures=$((failures + 1))
    fi
}

check "talvane-cli --version" "$("$cli" --version | sed -n '1s/^talvane-cli //p')"
if [ -n "$gui" ]; then
    check "talvane --version" "$(env -u DISPLAY "$gui" --version | sed -n '1s/^talvane //p')"
fi
check "the JSON's version" "$("$cli" --mean-x 100 --sd-x 15 --mean-y 50 --sd-y 10 --correlation 0.6 \
    --n 30 --case-x 95 --case-y 40 --json | sed -n 's/^  "version": "\(.*\)",\{0,1\}$/\1/p')"
# The newest release in the changelog, and the R package's version as its script makes it.
check "CHANGELOG.md's newest release" \
    "$(sed -n 's/^## \[\([0-9][0-9.]*\)\] - [0-9-]*$/\1/p' "$source/CHANGELOG.md" | head -1)"
check "scripts/r-package.sh's version" \
    "$(sed -n 's/^project(talvane VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")"
grep -qx 'Version: @VERSION@' "$source/r/talvane/DESCRIPTION" ||
    { echo "DIFFER r/talvane/DESCRIPTION names a version of its own"; failures=$((failures + 1)); }
if [ -f "$build/CPackConfig.cmake" ]; then
    check "the Debian package (CPack)" \
        "$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
fi
if [ "$failures" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; exit 1; fi
