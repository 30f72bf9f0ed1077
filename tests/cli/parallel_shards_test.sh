#!/usr/bin/env bash
# A power run and a batch split into shards run at once by GNU parallel, as docs/command-line.md
# shows, and merged: the same bytes as the whole run.
# Usage: parallel_shards_test.sh <talvane-cli> <docs/examples folder>
set -euo pipefail
cli="$1"
examples="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$work"

power=(power bayesian-standardized --mean-x 100 --sd-x 15 --mean-y 50 --sd-y 10
       --correlation 0.6 --case-x 70 --case-y 52 --n 10:20:10 --studies 40 --iterations 500)
"$cli" "${power[@]}" >whole.txt
parallel --will-cite --halt now,fail=1 "'$cli'" "${power[@]}" --shard {}/4 '>' part{}.txt \
    ::: 1 2 3 4 || fail "a shard of the power run failed"
"$cli" merge part1.txt part2.txt part3.txt part4.txt >merged.txt || fail "merge failed"
cmp -s whole.txt merged.txt || fail "the merged power run differs from the whole run"

cp "$examples/batch.csv" .
batch=(batch batch.csv --keep group --mean-x 100 --sd-x 15 --mean-y 50 --sd-y 10
       --correlation 0.6 --n 30)
"$cli" "${batch[@]}" >whole.csv
parallel --will-cite "'$cli'" "${batch[@]}" --shard {}/3 '>' rows{}.part ::: 1 2 3 ||
    fail "a shard of the batch failed"
"$cli" merge rows1.part rows2.part rows3.part --output merged.csv || fail "merge failed"
cmp -s whole.csv merged.csv || fail "the merged batch differs from the whole batch"
echo "ok: power and batch shards run by GNU parallel merge to the whole runs"
