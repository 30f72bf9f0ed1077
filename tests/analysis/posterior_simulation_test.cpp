#include "analysis/posterior_simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

#if defined(_WIN32)
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sched.h>
#endif

#include "analysis/usable_cpus.h"
#include "distrib/float_faults.h"
#include "distrib/uniform_random.h"
#include "support/extended_print.h"

namespace talvane {
namespace {

// The worksheet's example: control means 100 and 50, SDs 15 and 10, r 0.6, n 30; the case
// scores 95 and 40.
const AnalysisInputs kExample{100, 15, 50, 10, 0.6, 30, 95, 40};

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Reference results for the example inputs, from an independent implementation of the same
// algorithm; the sum U is given as the double nearest to it.
TEST(RunAnalysis, ExampleInputsBothTests) {
    struct Case {
        TestKind kind;
        double pointEstimate, drawSum, lower, upper;
    };
    const Case cases[] = {
        {TestKind::Standardized, 23.247101153134007, 0x1.2bd0e61ad4059p+16, 11.218123138520212,
         38.273556590117316},
        {TestKind::Unstandardized, 34.31026608934665, 0x1.0099bbe1918e6p+16, 21.622348694435757,
         48.414028158912245},
    };
    for (const Case& c : cases) {
        AnalysisTrace trace;
        const AnalysisResult r = RunAnalysis(kExample, 30, c.kind, &trace);
        EXPECT_EQ(static_cast<double>(r.PointEstimate), c.pointEstimate) << c.kind;
        EXPECT_EQ(static_cast<double>(trace.drawSum), c.drawSum) << c.kind;
        EXPECT_EQ(r.LowerLimit, c.lower) << c.kind;
        EXPECT_EQ(r.UpperLimit, c.upper) << c.kind;
        EXPECT_TRUE(r.Folded) << c.kind;
        // The same sum to all its 21 digits, pinned from this program once it matched the
        // values above: a change of any draw moves it.
        EXPECT_EQ(trace.drawSum,
                  c.kind == TestKind::Standardized
                      ? ExtendedConstant(76752.8988468659923399L, 0x95e8730d6a02c64c, 0x400f)
                      : ExtendedConstant(65689.7339106533548545L, 0x804cddf0c8c72c2c, 0x400f));
        EXPECT_EQ(r.PValue, r.PointEstimate / 50.0_ext);
        EXPECT_EQ(r.ZScoreX, -1.0 / 3.0);
        EXPECT_EQ(r.ZScoreY, -1.0);
        // The draws depend only on n: 1,369,016 uniforms, leaving these seeds.
        EXPECT_EQ(trace.seed1After, 1289912013);
        EXPECT_EQ(trace.seed2After, 430919087);
    }
}

TEST(RunAnalysis, UniformCountOfTheExample) {
    RandomGenerator generator;
    for (int i = 0; i < 1369016; ++i)
        generator.UniformRandom();
    EXPECT_EQ(generator.Seed1(), 1289912013);
    EXPECT_EQ(generator.Seed2(), 430919087);
}

TEST(RunAnalysis, RepeatsBitForBit) {
    AnalysisTrace first, second;
    first.keepDraws = second.keepDraws = true;
    RunAnalysis(kExample, 30, TestKind::Standardized, &first);
    RunAnalysis(kExample, 30, TestKind::Standardized, &second);
    ASSERT_EQ(first.draws.size(), static_cast<std::size_t>(IterationCount));
    EXPECT_TRUE(SameBits(first.draws, second.draws));
    EXPECT_EQ(first.drawSum, second.drawSum);
}

// Both tests see the same parameter draws: each iteration leaves the generator in the same
// state, whatever the test kind.
TEST(RunPosteriorSimulation, TestKindDoesNotChangeTheVariates) {
    const ChiSquareDistribution chiN(30.0_ext), chiNMinus1(29.0_ext);
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    std::vector<std::pair<std::int32_t, std::int32_t>> seeds[2];
    const TestKind kinds[2] = {TestKind::Unstandardized, TestKind::Standardized};
    for (int k = 0; k < 2; ++k) {
        RandomGenerator generator;
        double draw[1];
        for (int i = 0; i < 2000; ++i) {
            // As RunAnalysis does: the loop stops at a fault flag an earlier test left.
            ClearFloatingPointFaults();
            RunPosteriorSimulation(kExample, 30, kinds[k], chiN, chiNMinus1, normal, generator,
                                   draw);
            seeds[k].emplace_back(generator.Seed1(), generator.Seed2());
        }
    }
    EXPECT_EQ(seeds[0], seeds[1]);
}

TEST(RunAnalysis, CaseAtTheMeansGivesAboutHalf) {
    const AnalysisInputs atMeans{100, 15, 50, 10, 0.6, 30, 100, 50};
    for (TestKind kind : {TestKind::Unstandardized, TestKind::Standardized}) {
        const AnalysisResult r = RunAnalysis(atMeans, 30, kind);
        EXPECT_NEAR(static_cast<double>(r.PointEstimate), 50.0, 1.0) << kind;
        EXPECT_LT(r.LowerLimit, r.UpperLimit);
        EXPECT_LE(r.LowerLimitOneSided, r.UpperLimitOneSided);
    }
}

TEST(RunAnalysis, SmallestSampleSize) {
    const AnalysisInputs smallest{100, 15, 50, 10, 0.6, 3, 95, 40};
    const AnalysisResult r = RunAnalysis(smallest, 3, TestKind::Standardized);
    EXPECT_GT(r.PointEstimate, 0.0_ext);
    EXPECT_LE(r.PointEstimate, 50.0_ext);
}

// A control sample of very small or very large scale is as well conditioned as one at scale
// 1: multiplying means, SDs and case scores by 10^k changes nothing but rounding.
TEST(RunAnalysis, ScaleInvariance) {
    const AnalysisInputs base{50, 1, 40, 1, 0.9, 3, 48, 41};
    for (TestKind kind : {TestKind::Unstandardized, TestKind::Standardized}) {
        const ExtendedReal reference = RunAnalysis(base, 3, kind).PointEstimate;
        if (kind == TestKind::Unstandardized) {
            // The same case with another implementation of this model gave 1.3782441307775788%.
            EXPECT_NEAR(static_cast<double>(reference), 1.3782441307775788, 1e-12);
        }
        for (int k : {-5, 5}) {
            const double f = std::pow(10.0, k);
            const AnalysisInputs scaled{base.MeanX * f, base.SdX * f,     base.MeanY * f,
                                        base.SdY * f,   base.Correlation, base.SampleSize,
                                        base.CaseX * f, base.CaseY * f};
            const ExtendedReal estimate = RunAnalysis(scaled, 3, kind).PointEstimate;
            EXPECT_NEAR(static_cast<double>(estimate), static_cast<double>(reference),
                        std::fabs(static_cast<double>(reference)) * 5e-9)
                << "kind " << kind << ", scale 1e" << k;
        }
    }
}

TEST(RunAnalysis, ExtremeStatisticIsNamed) {
    const AnalysisInputs extreme{0, .001, 0, .001, 0, 30, 999999, 0};
    try {
        RunAnalysis(extreme, 30, TestKind::Standardized);
        ADD_FAILURE();
    } catch (const AnalysisError& e) {
        EXPECT_STREQ(e.what(), ExtremeStatisticMessage);
    }
}

TEST(RunAnalysis, NearlySingularControlsStillInvert) {
    // SDs .001 and r .99999 with n = 3: the scatter matrix's second pivot is about 4e-11,
    // below the absolute tolerance but far above 1e-10 of the matrix's largest element.
    const AnalysisInputs nearlySingular{0, .001, 0, .001, .99999, 3, .001, 0};
    for (TestKind kind : {TestKind::Unstandardized, TestKind::Standardized}) {
        const AnalysisResult r = RunAnalysis(nearlySingular, 3, kind);
        EXPECT_GT(r.PointEstimate, 0.0_ext) << kind;
        EXPECT_LT(r.PointEstimate, ExtendedConstant(0.01L, 0xa3d70a3d70a3d70a, 0x3ff8)) << kind;
    }
}

TEST(RunAnalysis, SingularControlsAreRefusedInWords) {
    // The largest correlation below 1 leaves a second pivot of about 2e-16 of the first.
    const AnalysisInputs singular{0, 1, 0, 1, 0.9999999999999999, 30, 1, 0};
    try {
        RunAnalysis(singular, 30, TestKind::Unstandardized);
        ADD_FAILURE();
    } catch (const AnalysisError& e) {
        EXPECT_STREQ(e.what(), SingularCovarianceMessage);
    }
}

}  // namespace
}  // namespace talvane

namespace talvane {
namespace {

// Analyses share nothing: two run at once on two threads give the bits one gives alone.
TEST(RunAnalysis, ConcurrentAnalysesGiveTheSameBits) {
    AnalysisTrace alone;
    alone.keepDraws = true;
    const AnalysisResult expected = RunAnalysis(kExample, 30, TestKind::Standardized, &alone);

    AnalysisTrace traces[2];
    AnalysisResult results[2];
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            traces[t].keepDraws = true;
            threads.emplace_back([&, t] {
                results[t] = RunAnalysis(kExample, 30, TestKind::Standardized, &traces[t]);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    for (int t = 0; t < 2; ++t) {
        EXPECT_TRUE(SameBits(traces[t].draws, alone.draws)) << "thread " << t;
        EXPECT_EQ(traces[t].drawSum, alone.drawSum) << "thread " << t;
        EXPECT_EQ(results[t].UpperLimit, expected.UpperLimit) << "thread " << t;
    }
}

}  // namespace
}  // namespace talvane

namespace talvane {
namespace {

// Values beyond the arithmetic's range are refused in plain words, naming the input where a
// check before the simulation can tell it, never with a floating-point fault's own text.
TEST(RunAnalysis, ValuesBeyondTheArithmeticAreRefusedInWords) {
    struct Case {
        const char* name;
        AnalysisInputs inputs;
        std::int32_t n;
        TestKind kind;
        std::string message;
    };
    const double huge = 1e308;
    const Case cases[] = {
        // 1e200 squared is far beyond a double; 1e154 squared times 29 just beyond.
        {"sd x", {0, 1e200, 0, 1, 0, 30, 0, 0}, 30, TestKind::Standardized, SdTooLargeMessage("X")},
        {"sd y",
         {0, 1, 0, 1e154, 0, 30, 0, 0},
         30,
         TestKind::Unstandardized,
         SdTooLargeMessage("Y")},
        // (-1e308 - 1e308) / 1 is twice the largest double.
        {"case x",
         {huge, 1, 0, 1, 0, 10, -huge, 0},
         10,
         TestKind::Standardized,
         CaseTooFarMessage("X")},
        // The difference of the differences is 0, but each z score overflows.
        {"case y",
         {0, 1, huge, 1, 0, 10, 0, -huge},
         10,
         TestKind::Unstandardized,
         CaseTooFarMessage("Y")},
        // No check names a correlation outside (-1, 1), which the input checks refuse; the
        // square root of a negative pivot is then the fault the simulation meets.
        {"fault", {0, 1, 0, 1, 1.5, 10, 0, 0}, 10, TestKind::Standardized, TooExtremeMessage},
    };
    for (const Case& c : cases) {
        try {
            RunAnalysis(c.inputs, c.n, c.kind);
            ADD_FAILURE() << c.name;
        } catch (const AnalysisError& e) {
            EXPECT_EQ(e.what(), c.message) << c.name;
        }
    }
    // The limits of the checks: 1e153 squared times 29 is still a double.
    EXPECT_NO_THROW(RunAnalysis({0, 1e153, 0, 1e153, 0, 30, 0, 0}, 30, TestKind::Unstandardized));
}

}  // namespace
}  // namespace talvane

namespace talvane {
namespace {

// The draws are drawn in order on one thread and finished on the others: one, two or three
// threads give the same draws, sum, seeds and results, to the bit.
TEST(RunAnalysis, ThreadCountChangesNoBit) {
    for (TestKind kind : {TestKind::Standardized, TestKind::Unstandardized}) {
        AnalysisTrace reference;
        reference.keepDraws = true;
        const AnalysisResult expected = RunAnalysis(kExample, 30, kind, &reference, 1);
        for (int threads : {2, 3}) {
            AnalysisTrace trace;
            trace.keepDraws = true;
            const AnalysisResult r = RunAnalysis(kExample, 30, kind, &trace, threads);
            EXPECT_TRUE(SameBits(trace.draws, reference.draws)) << kind << " " << threads;
            EXPECT_EQ(trace.drawSum, reference.drawSum) << kind << " " << threads;
            EXPECT_EQ(trace.seed1After, reference.seed1After);
            EXPECT_EQ(trace.seed2After, reference.seed2After);
            EXPECT_EQ(r.PointEstimate, expected.PointEstimate);
            EXPECT_EQ(r.LowerLimit, expected.LowerLimit);
            EXPECT_EQ(r.UpperLimit, expected.UpperLimit);
            EXPECT_EQ(r.LowerLimitOneSided, expected.LowerLimitOneSided);
            EXPECT_EQ(r.UpperLimitOneSided, expected.UpperLimitOneSided);
        }
    }
}

// A failed analysis reports the error of its first failing draw, whatever the threads.
TEST(RunAnalysis, ThreadCountChangesNoError) {
    struct Case {
        const char* name;
        AnalysisInputs inputs;
        std::int32_t n;
        std::string message;
    };
    const Case cases[] = {
        {"extreme statistic", {0, .001, 0, .001, 0, 30, 999999, 0}, 30, ExtremeStatisticMessage},
        {"singular", {0, 1, 0, 1, 0.9999999999999999, 30, 1, 0}, 30, SingularCovarianceMessage},
        {"fault", {0, 1, 0, 1, 1.5, 10, 0, 0}, 10, TooExtremeMessage},
    };
    for (const Case& c : cases) {
        for (int threads : {1, 2}) {
            try {
                RunAnalysis(c.inputs, c.n, TestKind::Standardized, nullptr, threads);
                ADD_FAILURE() << c.name << " " << threads;
            } catch (const AnalysisError& e) {
                EXPECT_EQ(e.what(), c.message) << c.name << " " << threads;
            }
        }
    }
}

}  // namespace
}  // namespace talvane

namespace talvane {
namespace {

// A process held to one CPU runs the analysis on the calling thread alone, with the same bits.
TEST(RunAnalysis, OneUsableCpuRunsOnOneThread) {
    AnalysisTrace expected;
    expected.keepDraws = true;
    RunAnalysis(kExample, 30, TestKind::Standardized, &expected, 2);

#if defined(_WIN32)
    // The process's affinity mask, held to its lowest CPU.
    DWORD_PTR previous = 0;
    DWORD_PTR system = 0;
    ASSERT_NE(::GetProcessAffinityMask(::GetCurrentProcess(), &previous, &system), 0);
    ASSERT_NE(::SetProcessAffinityMask(::GetCurrentProcess(), previous & (~previous + 1)), 0);
#else
    cpu_set_t previous;
    ASSERT_EQ(sched_getaffinity(0, sizeof previous, &previous), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
#endif
    EXPECT_EQ(UsableCpuCount(), 1);
    AnalysisTrace trace;
    trace.keepDraws = true;
    RunAnalysis(kExample, 30, TestKind::Standardized, &trace);
#if defined(_WIN32)
    ::SetProcessAffinityMask(::GetCurrentProcess(), previous);
#else
    sched_setaffinity(0, sizeof previous, &previous);
#endif

    EXPECT_TRUE(SameBits(trace.draws, expected.draws));
    EXPECT_EQ(trace.drawSum, expected.drawSum);
}

}  // namespace
}  // namespace talvane
