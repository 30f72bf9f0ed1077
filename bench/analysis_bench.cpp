// One whole analysis of the worksheet's example, and the floor under it: the variate draws
// of the iterations alone.

#include <benchmark/benchmark.h>

#include "analysis/covariates.h"
#include "analysis/deficit_tests.h"
#include "analysis/posterior_simulation.h"
#include "analysis/power_simulation.h"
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
    const ChiSquareDistribution chiN(30.0_ext), chiNMinus1(29.0_ext);
    const NormalDistribution normal(0.0_ext, 1.0_ext);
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

// The Bayesian deficit test on the example's test X: 100,000 draws of a chi-square and a
// normal variate and each draw's normal distribution function.
void BM_BayesianDeficitTest(benchmark::State& state) {
    const SingleTestInputs x = TestXInputs(kExample);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            BayesianDeficitTest(x, 30, DeficitDirection::LowerIsWorse, "X"));
}
BENCHMARK(BM_BayesianDeficitTest)->Unit(benchmark::kMillisecond);

// A small simulated power study of the Bayesian deficit test on one thread: 20 studies of 30
// controls, each test of 5,000 draws.
void BM_SimulatedDeficitPowerStudy(benchmark::State& state) {
    PowerSimulation s;
    s.test = SimulatedTest::BayesianDeficit;
    s.population = {1, {100}, {15}, {{1}}, {70}, {}};
    s.n = 30;
    s.iterations = 5000;
    const PowerSimulator simulator(s);
    for (auto _ : state)
        benchmark::DoNotOptimize(SimulatePower(simulator, 20, 1));
}
BENCHMARK(BM_SimulatedDeficitPowerStudy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talvane
