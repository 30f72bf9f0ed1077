#!/usr/bin/env bash
# talvane-cli opens the plot drawing only when a plot is asked for: it links no Qt, runs and
# analyses without the module, and asked for a plot without it, says where it looked.
# Usage: plot_module_test.sh <talvane-cli>
set -euo pipefail
cli="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
example=(--mean-x 100 --sd-x 15 --mean-y 50 --sd-y 10 --correlation 0.6 --n 30 --case-x 95 --case-y 40)

if ldd "$cli" | grep -q 'libQt6'; then
    fail "talvane-cli links Qt: $(ldd "$cli" | grep -o 'libQt6[A-Za-z]*' | sort -u | tr '\n' ' ')"
fi
"$cli" "${example[@]}" --plot "$work/plot.svg" >/dev/null || fail "no plot from the build tree"
grep -q '<svg' "$work/plot.svg" || fail "the plot is not SVG"

# A copy without lib/talvane beside it: the analysis runs, the plot is refused with the path.
mkdir -p "$work/bin"
cp "$cli" "$work/bin/talvane-cli"
"$work/bin/talvane-cli" "${example[@]}" >"$work/report.txt" || fail "no analysis without the module"
"$cli" "${example[@]}" | cmp -s - "$work/report.txt" || fail "the report differs without the module"
status=0
"$work/bin/talvane-cli" "${example[@]}" --plot "$work/x.png" >/dev/null 2>"$work/err.txt" || status=$?
[ "$status" -eq 1 ] || fail "status $status without the module, not 1"
expected="talvane-cli: $work/x.png: the plot drawing cannot be loaded from $work/lib/talvane/libtalvane-plot.so:"
grep -qF "$expected" "$work/err.txt" || fail "message: $(cat "$work/err.txt")"
[ ! -e "$work/x.png" ] || fail "a plot file was written"
echo "1 passed, 0 failed"
