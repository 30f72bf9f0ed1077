// Costs of the generator and of the distribution operations the analysis calls in its loop.

#include <benchmark/benchmark.h>

#include <vector>

#include "distrib/gamma_distribution.h"
#include "distrib/normal_distribution.h"
#include "distrib/uniform_random.h"

namespace talvane {
namespace {

void BM_UniformRandom(benchmark::State& state) {
    RandomGenerator generator;
    for (auto _ : state)
        benchmark::DoNotOptimize(generator.UniformRandom());
}
BENCHMARK(BM_UniformRandom);

void BM_NormalSample(benchmark::State& state) {
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    RandomGenerator generator;
    for (auto _ : state)
        benchmark::DoNotOptimize(normal.Sample(generator));
}
BENCHMARK(BM_NormalSample);

void BM_ChiSquareSample(benchmark::State& state) {
    const ChiSquareDistribution chi(static_cast<ExtendedReal>(state.range(0)));
    RandomGenerator generator;
    for (auto _ : state)
        benchmark::DoNotOptimize(chi.Sample(generator));
}
BENCHMARK(BM_ChiSquareSample)->Arg(30)->Arg(29);

// Arguments spread uniformly over [-4, 4], across the switch from the series to the
// continued fraction at |z| = sqrt(3).
void BM_NormalCdf(benchmark::State& state) {
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    std::vector<ExtendedReal> xs(1024);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = -4.0_ext + 8.0_ext * static_cast<ExtendedReal>(i) /
                               static_cast<ExtendedReal>(xs.size() - 1);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(normal.Cdf(xs[i]));
        i = (i + 1) & (xs.size() - 1);
    }
}
BENCHMARK(BM_NormalCdf);

}  // namespace
}  // namespace talvane
