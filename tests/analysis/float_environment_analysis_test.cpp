// The analysis computes the same bits when it is called on a thread that started at the x87's
// 53-bit precision, as a Windows thread may, as on a thread started as Linux starts it: alone,
// and with helper threads (which set their own control where they start).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "analysis/posterior_simulation.h"
#include "distrib/float_faults.h"
#include "distrib/float_environment.h"
#include "distrib/gamma_distribution.h"
#include "distrib/normal_distribution.h"
#include "distrib/uniform_random.h"
#include "extended/extended_real.h"

#if (defined(__x86_64__) || defined(__i386__)) && !TALVANE_EXTENDED_IS_SOFTWARE
#define TALVANE_TEST_X87 1
#else
#define TALVANE_TEST_X87 0
#endif

namespace talvane {
namespace {

#if TALVANE_TEST_X87

const AnalysisInputs kExample{100, 15, 50, 10, 0.6, 30, 95, 40};

// Runs `work` on a new thread whose x87 control word is set to 53-bit precision first.
template <typename Work>
void OnThreadAt53Bits(const Work& work) {
    std::thread([&] {
        std::uint16_t control = 0;
        asm volatile("fnstcw %0" : "=m"(control));
        control = static_cast<std::uint16_t>((control & ~0x0300u) | 0x0200u);
        asm volatile("fldcw %0" : : "m"(control));
        work();
    }).join();
}

bool SameBits(ExtendedReal a, ExtendedReal b) {
    const ExtendedBits x = ExtendedBitsOf(a);
    const ExtendedBits y = ExtendedBitsOf(b);
    return x.significand == y.significand && x.signExponent == y.signExponent;
}

// The simulation's own loop, which sets no control of its own, on a thread at 53-bit
// precision: its draws are other bits. So the control matters, and the test below can fail.
TEST(FloatEnvironment, At53BitsTheSimulationLoopGivesOtherBits) {
    const auto simulate = [] {
        const ChiSquareDistribution chiN(static_cast<ExtendedReal>(30));
        const ChiSquareDistribution chiNMinus1(static_cast<ExtendedReal>(29));
        const NormalDistribution normal(0.0_ext, 1.0_ext);
        RandomGenerator generator;
        std::vector<double> draws(1000);
        ClearFloatingPointFaults();
        return RunPosteriorSimulation(kExample, 30, TestKind::Standardized, chiN, chiNMinus1,
                                      normal, generator, draws);
    };
    const ExtendedReal reference = simulate();
    ExtendedReal at53 = 0.0_ext;
    OnThreadAt53Bits([&] { at53 = simulate(); });
    EXPECT_FALSE(SameBits(at53, reference));
}

// RunAnalysis, called on a thread at 53-bit precision, with one thread and with helpers: the
// same draws, sum and results as on this thread.
TEST(FloatEnvironment, AnAnalysisCalledAt53BitsGivesTheSameBits) {
    for (const TestKind kind : {TestKind::Standardized, TestKind::Unstandardized}) {
        AnalysisTrace expected;
        expected.keepDraws = true;
        const AnalysisResult reference = RunAnalysis(kExample, 30, kind, &expected, 1);
        for (const int threads : {1, 2, 3}) {
            AnalysisTrace trace;
            trace.keepDraws = true;
            AnalysisResult result;
            OnThreadAt53Bits([&] { result = RunAnalysis(kExample, 30, kind, &trace, threads); });
            EXPECT_TRUE(SameBits(trace.drawSum, expected.drawSum)) << kind << ", " << threads;
            ASSERT_EQ(trace.draws.size(), expected.draws.size());
            EXPECT_EQ(std::memcmp(trace.draws.data(), expected.draws.data(),
                                  trace.draws.size() * sizeof(double)),
                      0)
                << kind << ", " << threads;
            EXPECT_TRUE(SameBits(result.PointEstimate, reference.PointEstimate));
            EXPECT_EQ(result.LowerLimit, reference.LowerLimit);
            EXPECT_EQ(result.UpperLimit, reference.UpperLimit);
        }
    }
}

#else

TEST(FloatEnvironment, NoX87ControlHere) {
    GTEST_SKIP() << "the extended type is the software one here: no x87 control to set";
}

#endif

}  // namespace
}  // namespace talvane
