// talvane::ln / talvane::exp against glibc's logl / expl.
//
// Each benchmark evaluates the function over a fixed array of 4096 arguments
// per iteration; the "per_call" counter is the time per evaluation. Run with
// repetitions and compare the medians, e.g.
//   ln_exp_bench --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "distrib/ln_exp.h"

namespace {

constexpr int kArgs = 4096;

enum class Spread {
    kLnProgram,   // log-uniform over [1e-10, 1e10]
    kLnUnit,      // uniform in (0, 1)
    kLnLarge,     // uniform in [1, 2e9]
    kExpProgram,  // uniform in [-1e4, 1e4]
    kExpModerate  // uniform in [-50, 50]
};

std::vector<long double> MakeArgs(Spread s) {
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<long double> v;
    v.reserve(kArgs);
    for (int i = 0; i < kArgs; ++i) {
        const long double fine = 1 + static_cast<long double>(rng() >> 11) * 0x1p-64L;
        long double x = 0;
        switch (s) {
            case Spread::kLnProgram:
                x = static_cast<long double>(std::pow(10.0, u(rng) * 20 - 10)) * fine;
                break;
            case Spread::kLnUnit:
                x = static_cast<long double>(u(rng)) * fine;
                break;
            case Spread::kLnLarge:
                x = (1 + u(rng) * 2e9) * fine;
                break;
            case Spread::kExpProgram:
                x = (u(rng) * 2 - 1) * 1e4L * fine;
                break;
            case Spread::kExpModerate:
                x = (u(rng) * 2 - 1) * 50 * fine;
                break;
        }
        if (x == 0)
            x = 0.5L;
        v.push_back(x);
    }
    return v;
}

using Function = long double (*)(long double);

// Every function is called through a pointer to a non-inlined wrapper, as a
// library function would be.
void Run(benchmark::State& state, Function F, Spread s) {
    const std::vector<long double> args = MakeArgs(s);
    for (auto _ : state) {
        for (long double x : args)
            benchmark::DoNotOptimize(F(x));
    }
    state.counters["per_call"] = benchmark::Counter(
        static_cast<double>(args.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

[[gnu::noinline]] long double TalvaneLn(long double x) {
    return talvane::ln(x);
}
[[gnu::noinline]] long double TalvaneExp(long double x) {
    return talvane::exp(x);
}
[[gnu::noinline]] long double GlibcLogl(long double x) {
    return logl(x);
}
[[gnu::noinline]] long double GlibcExpl(long double x) {
    return expl(x);
}
[[gnu::noinline]] long double LnAccurateOnly(long double x) {
    return talvane::detail::LnAccurate(x).value;
}
[[gnu::noinline]] long double ExpAccurateOnly(long double x) {
    return talvane::detail::ExpAccurate(x).value;
}

}  // namespace

BENCHMARK_CAPTURE(Run, ln_log_uniform_1e - 10_1e10, TalvaneLn, Spread::kLnProgram);
BENCHMARK_CAPTURE(Run, logl_log_uniform_1e - 10_1e10, GlibcLogl, Spread::kLnProgram);
BENCHMARK_CAPTURE(Run, ln_uniform_0_1, TalvaneLn, Spread::kLnUnit);
BENCHMARK_CAPTURE(Run, logl_uniform_0_1, GlibcLogl, Spread::kLnUnit);
BENCHMARK_CAPTURE(Run, ln_uniform_1_2e9, TalvaneLn, Spread::kLnLarge);
BENCHMARK_CAPTURE(Run, logl_uniform_1_2e9, GlibcLogl, Spread::kLnLarge);
BENCHMARK_CAPTURE(Run, exp_uniform_pm1e4, TalvaneExp, Spread::kExpProgram);
BENCHMARK_CAPTURE(Run, expl_uniform_pm1e4, GlibcExpl, Spread::kExpProgram);
BENCHMARK_CAPTURE(Run, exp_uniform_pm50, TalvaneExp, Spread::kExpModerate);
BENCHMARK_CAPTURE(Run, expl_uniform_pm50, GlibcExpl, Spread::kExpModerate);
BENCHMARK_CAPTURE(Run, ln_accurate_path_only, LnAccurateOnly, Spread::kLnProgram);
BENCHMARK_CAPTURE(Run, exp_accurate_path_only, ExpAccurateOnly, Spread::kExpModerate);

BENCHMARK_MAIN();
