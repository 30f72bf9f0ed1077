// The t tests' power in closed form: a whole power curve, and the searches for a sample size
// over up to 100,000 controls.

#include <benchmark/benchmark.h>

#include "analysis/power_closed_form.h"

namespace talvane {
namespace {

// The power curve a report draws: n = 5 to 200 for one effect, level and tail. The argument
// is the tails (1 lower, 2 upper, 3 both); the effect is the published worked example's, −2.
void BM_ClosedFormPowerCurve(benchmark::State& state) {
    const PowerTails tails = static_cast<PowerTails>(state.range(0));
    for (auto _ : state) {
        double sum = 0;
        for (std::int32_t n = 5; n <= 200; ++n)
            sum += TTestPower(-2.0, n, 0.05, tails);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ClosedFormPowerCurve)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// The smallest n for a target power with most = 100,000, d = −2, α = .05, lower tail, whose
// ceiling is 0.63876: the argument picks the target. 0: 0.6, reached at n = 24; 1: the
// ceiling less 2e-5, reached at n = 44,064; 2: above the ceiling, never reached.
void BM_SmallestNForPower(benchmark::State& state) {
    const double ceiling = TTestPowerCeiling(-2.0, 0.05, PowerTails::Lower);
    const double targets[] = {0.6, ceiling - 2e-5, ceiling + 1e-3};
    const double target = targets[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(
            SmallestNForPower(-2.0, 0.05, PowerTails::Lower, target, 2, 100000));
}
BENCHMARK(BM_SmallestNForPower)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The n where one more control adds less than the step, most = 100,000, d = −2, α = .05,
// lower tail: the argument is the step's negative decimal exponent (2: 0.01, reached at n = 10,
// within the scan n by n; 9: 1e-9, reached at n = 29,686, after the scan to 64 and a search).
void BM_NWherePowerGainFallsBelow(benchmark::State& state) {
    double step = 1;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        step /= 10;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            NWherePowerGainFallsBelow(-2.0, 0.05, PowerTails::Lower, step, 2, 100000));
}
BENCHMARK(BM_NWherePowerGainFallsBelow)->Arg(2)->Arg(9)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace talvane
