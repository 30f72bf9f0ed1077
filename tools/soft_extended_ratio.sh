#!/usr/bin/env bash
# The software extended type's time against the x87's on one benchmark: PAIRS alternated runs
# (the default build, then the soft-extended-bench build, and again), each run's wall-clock and
# CPU time per iteration, their medians and the ratios soft / x87. Alternating spreads a shared
# machine's changing load over both builds alike.
#
#   tools/soft_extended_ratio.sh [FILTER] [PAIRS] [BENCH]
#   (defaults: 'BM_RunAnalysis/2/1$', 5, analysis_bench; both builds made beforehand:
#    cmake --build --preset default --target BENCH; cmake --build --preset soft-extended-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
filter="${1:-BM_RunAnalysis/2/1\$}"
pairs="${2:-5}"
bench="${3:-analysis_bench}"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for ((i = 1; i <= pairs; i++)); do
    for build in build build-soft-bench; do
        "$build/bin/$bench" --benchmark_filter="$filter" --benchmark_min_time=0.5 \
            --benchmark_format=csv 2>/dev/null |
            awk -F, -v b="$build" 'NR > 1 && $1 != "" { printf "%s %s %s\n", b, $3, $4 }' >>"$out"
    done
done
python3 - "$out" "$filter" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
def med(build, col):
    return statistics.median(float(r[col]) for r in rows if r[0] == build)
x87w, x87c = med("build", 1), med("build", 2)
sw, sc = med("build-soft-bench", 1), med("build-soft-bench", 2)
n = sum(1 for r in rows if r[0] == "build")
print(f"{sys.argv[2]}: {n} pairs, medians per iteration (the benchmark's time unit)")
print(f"  x87   wall {x87w:10.3f}  cpu {x87c:10.3f}")
print(f"  soft  wall {sw:10.3f}  cpu {sc:10.3f}")
print(f"  ratio wall {sw / x87w:10.2f}  cpu {sc / x87c:10.2f}")
PY
