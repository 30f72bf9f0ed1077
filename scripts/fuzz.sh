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
#   FUZZ_JOBS=2 scripts/fuzz.sh all 30   two targets at a time, each for 30 s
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

# Runs one target; its status is the fuzzer's.
fuzz_one() {
    local target="$1" run findings dict=()
    shift
    run="build-fuzz/run/$target"
    findings="build-fuzz/findings/$target"
    if [ -f "fuzz/dict/$target.dict" ]; then
        dict=("-dict=fuzz/dict/$target.dict")
    fi
    "build-fuzz/bin/${target}_fuzz" -max_total_time="$seconds" -timeout=30 \
        -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" "$@" "$run/corpus" \
        2>"$run/log"
}

# Each fuzzer runs on one core: FUZZ_JOBS targets (default 1) run at once, each still for
# SECONDS.
jobs="${FUZZ_JOBS:-1}"
failed=()
for ((first = 0; first < ${#targets[@]}; first += jobs)); do
    batch=("${targets[@]:first:jobs}")
    pids=()
    for target in "${batch[@]}"; do
        rm -rf "build-fuzz/run/$target"
        mkdir -p "build-fuzz/run/$target" "build-fuzz/findings/$target"
        cp -r "fuzz/corpus/$target" "build-fuzz/run/$target/corpus"
        echo "== fuzzing $target for $seconds s"
        fuzz_one "$target" "$@" &
        pids+=("$!")
    done
    for i in "${!batch[@]}"; do
        target="${batch[$i]}"
        run="build-fuzz/run/$target"
        if ! wait "${pids[$i]}"; then
            failed+=("$target")
            grep -E "PROPERTY BROKEN|ERROR: |SUMMARY: |Test unit written" "$run/log" >&2 || true
            echo "== $target: FAILED (log: $run/log, input: build-fuzz/findings/$target/)" >&2
        fi
        echo "== $target:"
        grep -E "^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|average_exec_per_sec)" "$run/log" || true
    done
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "== fuzzing found problems in: ${failed[*]}" >&2
    exit 1
fi
