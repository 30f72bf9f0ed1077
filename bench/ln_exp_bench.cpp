// talvane::ln / talvane::exp, and glibc's logl / expl beside them where ExtendedReal is the
// x87 long double (the software type's build has only the program's own).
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
#include "extended/extended_real.h"

namespace {

constexpr int kArgs = 4096;

enum class Spread {
    kLnProgram,   // log-uniform over [1e-10, 1e10]
    kLnUnit,      // uniform in (0, 1)
    kLnLarge,     // uniform in [1, 2e9]
    kExpProgram,  // uniform in [-1e4, 1e4]
    kExpModerate  // uniform in [-50, 50]
};

using talvane::ExtendedReal;
using talvane::operator""_ext;

std::vector<ExtendedReal> MakeArgs(Spread s) {
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<ExtendedReal> v;
    v.reserve(kArgs);
    for (int i = 0; i < kArgs; ++i) {
        const ExtendedReal fine = 1 + static_cast<ExtendedReal>(rng() >> 11) * 0x1p-64_ext;
        ExtendedReal x = 0;
        switch (s) {
            case Spread::kLnProgram:
                x = ExtendedReal(std::pow(10.0, u(rng) * 20 - 10)) * fine;
                break;
            case Spread::kLnUnit:
                x = ExtendedReal(u(rng)) * fine;
                break;
            case Spread::kLnLarge:
                x = ExtendedReal(1 + u(rng) * 2e9) * fine;
                break;
            case Spread::kExpProgram:
                x = ExtendedReal(u(rng) * 2 - 1) * 1e4_ext * fine;
                break;
            case Spread::kExpModerate:
                x = ExtendedReal(u(rng) * 2 - 1) * 50 * fine;
                break;
        }
        if (x == 0)
            x = 0.5_ext;
        v.push_back(x);
    }
    return v;
}

using Function = ExtendedReal (*)(ExtendedReal);

// Every function is called through a pointer to a non-inlined wrapper, as a
// library function would be.
void Run(benchmark::State& state, Function F, Spread s) {
    const std::vector<ExtendedReal> args = MakeArgs(s);
    for (auto _ : state) {
        for (ExtendedReal x : args)
            benchmark::DoNotOptimize(F(x));
    }
    state.counters["per_call"] = benchmark::Counter(
        static_cast<double>(args.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

[[gnu::noinline]] ExtendedReal TalvaneLn(ExtendedReal x) {
    return talvane::ln(x);
}
[[gnu::noinline]] ExtendedReal TalvaneExp(ExtendedReal x) {
    return talvane::exp(x);
}
#if !TALVANE_EXTENDED_IS_SOFTWARE
[[gnu::noinline]] ExtendedReal GlibcLogl(ExtendedReal x) {
    return logl(x);
}
[[gnu::noinline]] ExtendedReal GlibcExpl(ExtendedReal x) {
    return expl(x);
}
#endif
[[gnu::noinline]] ExtendedReal LnAccurateOnly(ExtendedReal x) {
    return talvane::detail::LnAccurate(x).value;
}
[[gnu::noinline]] ExtendedReal ExpAccurateOnly(ExtendedReal x) {
    return talvane::detail::ExpAccurate(x).value;
}

}  // namespace

BENCHMARK_CAPTURE(Run, ln_log_uniform_1e - 10_1e10, TalvaneLn, Spread::kLnProgram);
BENCHMARK_CAPTURE(Run, ln_uniform_0_1, TalvaneLn, Spread::kLnUnit);
BENCHMARK_CAPTURE(Run, ln_uniform_1_2e9, TalvaneLn, Spread::kLnLarge);
BENCHMARK_CAPTURE(Run, exp_uniform_pm1e4, TalvaneExp, Spread::kExpProgram);
BENCHMARK_CAPTURE(Run, exp_uniform_pm50, TalvaneExp, Spread::kExpModerate);
BENCHMARK_CAPTURE(Run, ln_accurate_path_only, LnAccurateOnly, Spread::kLnProgram);
BENCHMARK_CAPTURE(Run, exp_accurate_path_only, ExpAccurateOnly, Spread::kExpModerate);
#if !TALVANE_EXTENDED_IS_SOFTWARE
BENCHMARK_CAPTURE(Run, logl_log_uniform_1e - 10_1e10, GlibcLogl, Spread::kLnProgram);
BENCHMARK_CAPTURE(Run, logl_uniform_0_1, GlibcLogl, Spread::kLnUnit);
BENCHMARK_CAPTURE(Run, logl_uniform_1_2e9, GlibcLogl, Spread::kLnLarge);
BENCHMARK_CAPTURE(Run, expl_uniform_pm1e4, GlibcExpl, Spread::kExpProgram);
BENCHMARK_CAPTURE(Run, expl_uniform_pm50, GlibcExpl, Spread::kExpModerate);
#endif

BENCHMARK_MAIN();
