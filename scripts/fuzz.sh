#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz: Clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs one target, or every one in turn, on a copy of its seed
# corpus in fuzz/corpus, so that the repository's corpus does not grow with every run.
#
# Usage: scripts/fuzz.sh TARGET|all [SECONDS] [libFuzzer options...]
#   TARGET   number_reader, control_data_file, control_scores, batch_file, cli, report_format,
#            summary_file, score_table
#   SECONDS  how long each target runs (default 60)
#   e.g.     scripts/fuzz.sh batch_file 3600 -runs=10000000
#
# Each run works in build-fuzz/run/TARGET (the corpus copy, grown by the run; replaced at the
# next run). Inputs that break a property or crash are kept in build-fuzz/findings/TARGET;
# the script then ends with status 1, after the other targets of "all" have run.
set -euo pipefail
cd "$(dirname "$0")/.."

all_targets=(number_reader control_data_file control_scores batch_file cli report_format summary_file score_table)
usage="usage: scripts/fuzz.sh TARGET|all [SECONDS] [libFuzzer options...]; TARGET is one of: ${all_targets[*]}"

if [ $# -lt 1 ]; then
    echo "$usage" >&2
    exit 2
fi
if [ "$1" = all ]; then
    targets=("${all_targets[@]}")
else
    targets=("$1")
    if [[ ! " ${all_targets[*]} " =~ " $1 " ]]; then
        echo "$usage" >&2
        exit 2
    fi
fi
seconds="${2:-60}"
shift $(($# < 2 ? $# : 2))

./scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 2 --target "${targets[@]/%/_fuzz}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

failed=()
for target in "${targets[@]}"; do
    run="build-fuzz/run/$target"
    findings="build-fuzz/findings/$target"
    rm -rf "$run"
    mkdir -p "$run" "$findings"
    cp -r "fuzz/corpus/$target" "$run/corpus"
    dict=()
    if [ -f "fuzz/dict/$target.dict" ]; then
        dict=("-dict=fuzz/dict/$target.dict")
    fi
    echo "== fuzzing $target for $seconds s"
    if ! "build-fuzz/bin/${target}_fuzz" -max_total_time="$seconds" -timeout=30 \
        -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" "$@" "$run/corpus" \
        2>"$run/log"; then
        failed+=("$target")
        grep -E "PROPERTY BROKEN|ERROR: |SUMMARY: |Test unit written" "$run/log" >&2 || true
        echo "== $target: FAILED (log: $run/log, input: $findings/)" >&2
    fi
    grep -E "^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|average_exec_per_sec)" "$run/log" || true
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "== fuzzing found problems in: ${failed[*]}" >&2
    exit 1
fi
