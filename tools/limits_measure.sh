#!/bin/bash
# Measures talvane-cli on inputs too large for ctest: the peak memory (maximum resident set
# size) and the time of batches of 10,000, 100,000 and 1,000,000 rows, batch and control-score
# files of several gigabytes, lines of 100 MB, and notes too long for the report. The inputs
# are generated in a scratch folder (at most about 3.5 GB at a time) and deleted at the end.
#
#   cmake --build build --target talvane-cli talvane-cli-stand-in
#   tools/limits_measure.sh build            # about 10 minutes on two cores
#   tools/limits_measure.sh build --real     # and a real batch of 10,000 rows (7 more minutes)
#
# talvane-cli-stand-in (tools/cli_stand_in.cpp) is talvane-cli with fixed results in place of
# the 100,000 draws: the million-row batches measure the reading, the workers and the output.
# The scratch folder is $LIMITS_SCRATCH, or a new folder under ${TMPDIR:-/tmp}.
set -euo pipefail

build=${1:?usage: tools/limits_measure.sh BUILD_DIR [--real]}
real=${2:-}
cli=$build/bin/talvane-cli
stand_in=$build/bin/talvane-cli-stand-in
for program in "$cli" "$stand_in"; do
    [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 2; }
done
scratch=${LIMITS_SCRATCH:-$(mktemp -d "${TMPDIR:-/tmp}/talvane-limits.XXXXXX")}
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
shared=(--mean-x 100 --sd-x 15 --mean-y 50 --sd-y 10 --correlation 0.6 --n 30)

# measure LABEL COMMAND...: the exit status, the peak memory and the time, then the first 160
# characters of what the command wrote to stderr.
measure() {
    local label=$1 status
    shift
    set +e
    /usr/bin/time -f '%M %e' -o "$scratch/time" "$@" >"$scratch/out" 2>"$scratch/err"
    status=$?
    set -e
    # GNU time puts "Command exited with non-zero status N" before the figures.
    read -r kb seconds < <(tail -n 1 "$scratch/time")
    printf '%-44s exit %3d  %8.1f MB  %8.2f s\n' "$label" "$status" "$(echo "$kb / 1024" | bc -l)" \
        "$seconds"
    if [ -s "$scratch/err" ]; then
        printf '    %s\n' "$(head -c 160 "$scratch/err" | tr '\n' ' ')"
    fi
}

size() { du -h --apparent-size "$1" | cut -f1; }

# rows N CASE_X: a batch of N rows with ids, the case's scores varying unless CASE_X is given.
rows() {
    awk -v n="$1" -v x="${2:-}" 'BEGIN {
        print "id,case_x,case_y"
        for (i = 1; i <= n; i++)
            printf "row-%d,%s,%d\n", i, x == "" ? 80 + i % 40 : x, 30 + i % 25
    }'
}

echo "== batches (CSV to --output): memory by number of rows"
for n in 10000 100000 1000000; do
    rows "$n" >"$scratch/batch.csv"
    measure "stand-in analysis, $n rows" "$stand_in" batch "$scratch/batch.csv" "${shared[@]}" \
        --output "$scratch/out.csv"
    rows "$n" x >"$scratch/refused.csv"
    measure "refused rows (case_x x), $n rows" "$cli" batch "$scratch/refused.csv" \
        "${shared[@]}" --output "$scratch/out.csv"
done
rows 1000000 >"$scratch/batch.csv"
measure "stand-in, 1000000 rows, --json-lines" "$stand_in" batch "$scratch/batch.csv" \
    "${shared[@]}" --json-lines --output "$scratch/out.jsonl"
rm -f "$scratch"/*.csv "$scratch"/*.jsonl

if [ "$real" = --real ]; then
    rows 10000 >"$scratch/batch.csv"
    measure "real analyses, 10000 rows" "$cli" batch "$scratch/batch.csv" "${shared[@]}" \
        --output "$scratch/out.csv"
    rm -f "$scratch"/*.csv
fi

echo "== files of several gigabytes"
# 3,000,000 rows of about 1 KB, each with a kept column of 1,000 characters.
awk 'BEGIN {
    note = sprintf("%1000s", ""); gsub(/ /, "n", note)
    print "id,case_x,case_y,note"
    for (i = 1; i <= 3000000; i++) printf "row-%d,%d,%d,%s\n", i, 80 + i % 40, 30 + i % 25, note
}' >"$scratch/big.csv"
measure "batch of $(size "$scratch/big.csv"), 3000000 rows" "$stand_in" batch "$scratch/big.csv" \
    "${shared[@]}" --keep note
rm -f "$scratch/big.csv"

{ echo "id,case_x,case_y"; echo '1,95,"40'; head -c 3G /dev/zero | tr '\0' '4'; } \
    >"$scratch/open.csv"
measure "batch of $(size "$scratch/open.csv"), a quote never closed" "$cli" batch \
    "$scratch/open.csv" "${shared[@]}"
rm -f "$scratch/open.csv"

# 100,000 controls of about 12 bytes, repeated to 3 GB: read twice, nothing held.
awk 'BEGIN { for (i = 1; i <= 100000; i++) printf "%d.5,%d.25\n", 80 + i % 41, 30 + (i * 7) % 23 }' \
    >"$scratch/block.txt"
for _ in $(seq 2600); do cat "$scratch/block.txt"; done >"$scratch/controls.txt"
rm -f "$scratch/block.txt"
measure "controls of $(size "$scratch/controls.txt"), 260000000 lines" "$cli" \
    --controls "$scratch/controls.txt" --case-x 95 --case-y 40
measure "the same through a pipe" "$cli" --controls <(cat "$scratch/controls.txt") \
    --case-x 95 --case-y 40
rm -f "$scratch/controls.txt"

head -c 3G /dev/zero | tr '\0' '1' >"$scratch/oneline.txt"
measure "controls of $(size "$scratch/oneline.txt"), no line end" "$cli" \
    --controls "$scratch/oneline.txt" --case-x 95 --case-y 40
rm -f "$scratch/oneline.txt"

echo "== lines of 100 MB"
line=$scratch/line
head -c 100M /dev/zero | tr '\0' '4' >"$line"
{ echo "id,case_x,case_y"; echo "a,95,40"; printf 'b,95,'; cat "$line"; echo; echo "c,70,52"; } \
    >"$scratch/row.csv"
measure "batch, a row of 100 MB among three" "$cli" batch "$scratch/row.csv" "${shared[@]}"
{ printf 'id,case_x,case_y,'; cat "$line"; echo; echo "a,95,40"; } >"$scratch/header.csv"
measure "batch, a header of 100 MB" "$cli" batch "$scratch/header.csv" "${shared[@]}"
{ printf '12,44\n10,56\n14,50\n#'; cat "$line"; echo; } >"$scratch/controls.csv"
measure "controls, a comment of 100 MB" "$cli" --controls "$scratch/controls.csv" \
    --case-x 95 --case-y 40
measure "the same controls in a batch" "$cli" batch "$scratch/row.csv" \
    --controls "$scratch/controls.csv"
rm -f "$scratch"/*.csv "$line"

echo "== notes"
measure "--note of 251 characters" "$cli" "${shared[@]}" --case-x 95 --case-y 40 \
    --note "$(head -c 251 /dev/zero | tr '\0' 'n')"
# One argument may hold at most 128 KiB on Linux: a note of a megabyte never reaches the
# program (the shell reports "Argument list too long"), which tests/cli covers through Run.
measure "--note of 131071 bytes" "$cli" "${shared[@]}" --case-x 95 --case-y 40 \
    --note "$(head -c 131071 /dev/zero | tr '\0' 'n')"
