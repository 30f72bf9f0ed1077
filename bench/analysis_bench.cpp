// One whole analysis of the worksheet's example, and the floor under it: the variate draws
// of the iterations alone.

#include <benchmark/benchmark.h>

#include "analysis/covariates.h"
#include "analysis/posterior_simulation.h"
#include "distrib/gamma_distribution.h"
#include "distrib/normal_distribution.h"
#include "distrib/uniform_random.h"

namespace talvane {
namespace {

const AnalysisInputs kExample{100, 15, 50, 10, 0.6, 30, 95, 40};

// One whole analysis; the second argument is the number of threads it may use (0: as many as
// the process has CPUs, up to four).
void BM_RunAnalysis(benchmark::State& state) {
    const TestKind kind = static_cast<TestKind>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(RunAnalysis(kExample, 30, kind, nullptr, threads));
}
BENCHMARK(BM_RunAnalysis)
    ->ArgsProduct({{static_cast<int>(TestKind::Unstandardized),
                    static_cast<int>(TestKind::Standardized)},
                   {1, 2}})
    ->Unit(benchmark::kMillisecond);

// The example's analysis at the case's values of two covariates (the controls' conditioned
// statistics computed once per analysis, as talvane-cli does): the same draws, so the same
// cost as BM_RunAnalysis/2/N. The argument is the number of threads.
void BM_RunConditionedAnalysis(benchmark::State& state) {
    ControlSummary controls;
    controls.n = 30;
    controls.variables = {{"X", 100, 15}, {"Y", 50, 10}, {"age", 68, 9}, {"education", 12, 3}};
    controls.correlations = {{1, 0.6, -0.4, 0.3},
                             {0.6, 1, -0.5, 0.2},
                             {-0.4, -0.5, 1, -0.2},
                             {0.3, 0.2, -0.2, 1}};
    const std::size_t tests[] = {0, 1};
    const Covariate covariates[] = {{2, 78}, {3, 8}};
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const ConditionedControls c = ConditionOnCovariates(controls, tests, covariates);
        const AnalysisInputs in{c.means[0], c.sds[0], c.means[1], c.sds[1], c.correlation, 30, 95,
                                40};
        benchmark::DoNotOptimize(RunConditionedAnalysis(in, c.effectiveN, c.precision,
                                                        TestKind::Standardized, nullptr, threads));
    }
}
BENCHMARK(BM_RunConditionedAnalysis)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The five variates of each of the 100,000 iterations, without the matrices, the statistic
// and the cumulative probability.
void BM_IterationVariatesOnly(benchmark::State& state) {
    const ChiSquareDistribution chiN(30.0L), chiNMinus1(29.0L);
    const NormalDistribution normal(0.0L, 1.0L);
    for (auto _ : state) {
        RandomGenerator g;
        ExtendedReal sink = 0;
        for (int i = 0; i < IterationCount; ++i) {
            // In the simulation's order: each variate drawn after the one before.
            sink += chiN.Sample(g);
            sink += chiNMinus1.Sample(g);
            sink += normal.Sample(g);
            sink += normal.Sample(g);
            sink += normal.Sample(g);
        }
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_IterationVariatesOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talvane
