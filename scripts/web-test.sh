#!/usr/bin/env bash
# The offline page (build-wasm/web/talvane.html) in a real browser: installs Debian's Chromium and
# npm when they are missing, builds the page (configuring build-wasm through
# scripts/cross.sh wasm --check the first time), then runs tests/web's test in headless Chromium,
# against the x86-64 build's talvane-cli (build/bin/talvane-cli, made by scripts/test.sh).
#   scripts/web-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/cross/common.sh

cross_step "install (Chromium, Node.js, npm)"
# ca-certificates: npm reaches its registry over TLS, and a minimal system has no authorities.
cross_install chromium nodejs ca-certificates
# NodeSource's nodejs brings its own npm; Debian's needs the npm package.
command -v npm >/dev/null || cross_install npm
# The paths are looked up after the install: before it, none of them may be there.
cross_find_program npm npm >/dev/null || exit 1
if [ -z "${CHROMIUM:-}" ]; then
    CHROMIUM="$(cross_find_program chromium chromium)" || exit 1
fi
export CHROMIUM
cross_step_done

if [ ! -f build-wasm/CMakeCache.txt ]; then
    scripts/cross.sh wasm --check
fi
cross_step "build the page"
cmake --build build-wasm --target talvane-web-page -j2 >build-wasm/web-build.log 2>&1 ||
    { tail -40 build-wasm/web-build.log; exit 1; }
cross_step_done

cross_step "the page in headless Chromium (tests/web)"
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error && npm test)
cross_step_done
