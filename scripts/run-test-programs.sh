#!/usr/bin/env bash
# Runs each test program of a build once, whole, as one process (ctest runs each test case in a
# process of its own, so a test that leans on what an earlier one left behind passes there).
# Window tests run headless, on Qt's offscreen platform. Any further arguments go to every
# program, for example: --gtest_shuffle --gtest_random_seed=7
# Usage: scripts/run-test-programs.sh [builddir] [gtest options...]   (default builddir: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
shift || true
export QT_QPA_PLATFORM=offscreen

# The programs ctest knows, so that a stale executable left in bin/ is not run.
mapfile -t programs < <(ctest --test-dir "$build" --show-only=json-v1 |
    grep -o '"[^"]*/bin/[A-Za-z0-9_]*_tests"' | tr -d '"' | sort -u)
if [ "${#programs[@]}" -eq 0 ]; then
    echo "run-test-programs: no test programs in $build" >&2
    exit 1
fi

failed=()
for program in "${programs[@]}"; do
    name="$(basename "$program")"
    log="$(mktemp)"
    start=$SECONDS
    if "$program" "$@" >"$log" 2>&1; then
        echo "ok     $name ($((SECONDS - start)) s)"
    else
        echo "FAILED $name ($((SECONDS - start)) s)"
        # The failed checks, with their lines, and how the run ended.
        grep -E -A6 'Failure$' "$log" | head -80 || true
        tail -20 "$log"
        failed+=("$name")
    fi
    rm -f "$log"
done

if [ "${#failed[@]}" -ne 0 ]; then
    echo "run-test-programs: failed: ${failed[*]}" >&2
    exit 1
fi
