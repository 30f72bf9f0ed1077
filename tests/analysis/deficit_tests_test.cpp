// The tests for a deficit on one test: the frequentist t test for a single case with its
// non-central t intervals, and the Bayesian test from IterationCount posterior draws.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/deficit_tests.h"
#include "analysis/difference_tests.h"
#include "analysis/posterior_simulation.h"
#include "distrib/float_faults.h"
#include "distrib/gamma_distribution.h"
#include "distrib/normal_distribution.h"
#include "distrib/uniform_random.h"
#include "support/extended_print.h"

namespace talvane {
namespace {

// The published worked examples. Example 1: controls X mean 60, SD 7; Y mean 24, SD 4.8;
// r = 0.68, n = 20; the case scores X = 33, Y = 15. Example 2: controls X mean 100, SD 15;
// Y mean 105, SD 10; n = 30; the case scores X = 130, Y = 90.
const AnalysisInputs kExample1{60, 7, 24, 4.8, 0.68, 20, 33, 15};
const AnalysisInputs kExample2{100, 15, 105, 10, 0.8, 30, 130, 90};

// A published figure and the number of decimals it was printed with: the computed value must
// round to it, so it may differ by half a unit in its last decimal. decimals < 0: the example
// gives no such figure.
struct Printed {
    double value = 0;
    int decimals = -1;
};

void ExpectPrinted(double actual, Printed printed, const std::string& what) {
    if (printed.decimals < 0)
        return;
    EXPECT_NEAR(actual, printed.value, 0.5 * std::pow(10.0, -printed.decimals)) << what;
}

struct PublishedDeficit {
    const char* name;
    SingleTestInputs inputs;
    std::int32_t n;
    Printed t, pOneTailed, zCc, zCcLower, zCcUpper, percent, percentLower, percentUpper;
};

// Every figure from the published worked examples, at their printed precision (lower scores
// are the poor ones).
const PublishedDeficit kPublished[] = {
    {"example 1, X", TestXInputs(kExample1), 20,
     {-3.7642, 4}, {0.000656, 6}, {}, {-5.143, 3}, {-2.558, 3},
     {}, {0.0000135, 7}, {0.526, 3}},
    {"example 1, Y", TestYInputs(kExample1), 20,
     {-1.8298, 4}, {0.04151, 5}, {}, {-2.602, 3}, {-1.130, 3},
     {}, {0.463, 3}, {12.93, 2}},
    {"example 2, X", TestXInputs(kExample2), 30,
     {1.97, 2}, {}, {2.0, 1}, {1.37, 2}, {2.62, 2},
     {97.06, 2}, {91.45, 2}, {99.56, 2}},
    {"example 2, Y", TestYInputs(kExample2), 30,
     {-1.48, 2}, {0.0754, 4}, {}, {-2.02, 2}, {-0.97, 2},
     {7.54, 2}, {2.18, 2}, {16.63, 2}},
};

TEST(FrequentistDeficitTest, PublishedWorkedExamples) {
    for (const PublishedDeficit& c : kPublished) {
        const FrequentistDeficitResult r =
            FrequentistDeficitTest(c.inputs, c.n, DeficitDirection::LowerIsWorse, "X");
        const std::string name = c.name;
        EXPECT_EQ(r.DegreesOfFreedom, c.n - 1) << name;
        ExpectPrinted(r.T, c.t, name + ": t");
        ExpectPrinted(r.POneTailed, c.pOneTailed, name + ": one-tailed p");
        ExpectPrinted(r.ZCc, c.zCc, name + ": Z-CC");
        ExpectPrinted(r.ZCcLower, c.zCcLower, name + ": Z-CC lower");
        ExpectPrinted(r.ZCcUpper, c.zCcUpper, name + ": Z-CC upper");
        ExpectPrinted(r.PercentBelow, c.percent, name + ": percentage");
        ExpectPrinted(r.PercentBelowLower, c.percentLower, name + ": percentage lower");
        ExpectPrinted(r.PercentBelowUpper, c.percentUpper, name + ": percentage upper");
        // The percentage below the case is the lower tail itself, never folded, and the
        // two-tailed p the smaller tail doubled.
        EXPECT_NEAR(r.PercentBelow, 100.0 * r.POneTailed, 1e-12) << name;
        EXPECT_NEAR(r.PTwoTailed, 2.0 * std::fmin(r.POneTailed, 1.0 - r.POneTailed), 1e-15)
            << name;
    }
}

// An extreme standing in a large control sample against tools/deficit_oracle.py, which
// computes the non-central t distribution from its definition in 40-digit arithmetic
// (mpmath) and solves for the non-centralities to 30 digits; its values below to 17 digits.
// Boost's double precision meets a relative 1e-13 on every value here: its non-centralities
// are within 4e-15, and the percentages, Φ of them far in the tail, within 9e-14.
TEST(FrequentistDeficitTest, ExtremeCaseAgainstHighPrecision) {
    struct Case {
        const char* name;
        SingleTestInputs inputs;
        double t, pBelow, zCcLower, zCcUpper, percentLower, percentUpper;
    };
    const Case cases[] = {
        {"Z-CC -5", {100, 15, 25}, -4.9997500187484376, 2.9189407064606055e-07,
         -5.0720005940736910, -4.9279686688222991, 1.9682757981307069e-05,
         4.1544468411823378e-05},
        {"Z-CC +6", {50, 10, 110}, 5.9997000224981252, 0.99999999897730652, 5.9145489905652125,
         6.0854202183189494, 99.999999833606911, 99.999999941906915},
        {"Z-CC -8", {100, 10, 20}, -7.9996000299975002, 6.9330173648164301e-16,
         -8.1125787733649789, -7.8873886320554188, 2.4778312433074115e-14,
         1.5428765563233145e-13},
    };
    const auto expectRelative = [](double actual, double expected, const std::string& what) {
        EXPECT_NEAR(actual, expected, 1e-13 * std::fabs(expected)) << what;
    };
    for (const Case& c : cases) {
        const FrequentistDeficitResult r =
            FrequentistDeficitTest(c.inputs, 10000, DeficitDirection::LowerIsWorse, "X");
        const std::string name = c.name;
        expectRelative(r.T, c.t, name + ": t");
        expectRelative(r.PercentBelow, 100.0 * c.pBelow, name + ": percentage");
        expectRelative(r.ZCcLower, c.zCcLower, name + ": Z-CC lower");
        expectRelative(r.ZCcUpper, c.zCcUpper, name + ": Z-CC upper");
        expectRelative(r.PercentBelowLower, c.percentLower, name + ": percentage lower");
        expectRelative(r.PercentBelowUpper, c.percentUpper, name + ": percentage upper");
    }
}

// A case mirrored about the mean mirrors everything: t and Z-CC change sign, the interval's
// ends swap, and the percentages become their complements. Catches a swapped pair of
// probabilities (0.025 against 0.975) or a root solved on the wrong side.
TEST(FrequentistDeficitTest, MirroredCaseMirrorsTheResults) {
    const struct {
        double caseScore;
        std::int32_t n;
    } cases[] = {{-3.5, 3}, {-1.25, 20}, {-0.001, 50}, {0.0, 20}, {2.75, 1000}};
    for (const auto& c : cases) {
        const FrequentistDeficitResult low =
            FrequentistDeficitTest({0, 1, c.caseScore}, c.n, DeficitDirection::LowerIsWorse, "X");
        const FrequentistDeficitResult high =
            FrequentistDeficitTest({0, 1, -c.caseScore}, c.n, DeficitDirection::LowerIsWorse, "X");
        const std::string name = "case " + std::to_string(c.caseScore);
        EXPECT_EQ(high.T, -low.T) << name;
        EXPECT_EQ(high.ZCc, -low.ZCc) << name;
        EXPECT_NEAR(high.ZCcLower, -low.ZCcUpper, 1e-14 * std::fmax(1.0, std::fabs(low.ZCcUpper)))
            << name;
        EXPECT_NEAR(high.ZCcUpper, -low.ZCcLower, 1e-14 * std::fmax(1.0, std::fabs(low.ZCcLower)))
            << name;
        EXPECT_NEAR(high.PercentBelow, 100.0 - low.PercentBelow, 1e-12) << name;
        EXPECT_NEAR(high.PercentBelowLower, 100.0 - low.PercentBelowUpper, 1e-12) << name;
        EXPECT_NEAR(high.PercentBelowUpper, 100.0 - low.PercentBelowLower, 1e-12) << name;
        EXPECT_NEAR(high.PTwoTailed, low.PTwoTailed, 1e-15) << name;
        // The interval holds the point estimate.
        EXPECT_LT(low.ZCcLower, low.ZCc) << name;
        EXPECT_LT(low.ZCc, low.ZCcUpper) << name;
    }
}

// When higher scores are the poor ones, the one-tailed p is the upper tail; the percentage
// below the case and its interval stay what they are.
TEST(DeficitTests, HigherIsWorseTakesTheUpperTail) {
    for (const PublishedDeficit& c : kPublished) {
        const FrequentistDeficitResult lower =
            FrequentistDeficitTest(c.inputs, c.n, DeficitDirection::LowerIsWorse, "X");
        const FrequentistDeficitResult higher =
            FrequentistDeficitTest(c.inputs, c.n, DeficitDirection::HigherIsWorse, "X");
        EXPECT_NEAR(higher.POneTailed, 1.0 - lower.POneTailed, 1e-15) << c.name;
        EXPECT_EQ(higher.PTwoTailed, lower.PTwoTailed) << c.name;
        EXPECT_EQ(higher.PercentBelow, lower.PercentBelow) << c.name;
        EXPECT_EQ(higher.PercentBelowLower, lower.PercentBelowLower) << c.name;
        EXPECT_EQ(higher.PercentBelowUpper, lower.PercentBelowUpper) << c.name;

        const BayesianDeficitResult bayesLower =
            BayesianDeficitTest(c.inputs, c.n, DeficitDirection::LowerIsWorse, "X");
        const BayesianDeficitResult bayesHigher =
            BayesianDeficitTest(c.inputs, c.n, DeficitDirection::HigherIsWorse, "X");
        EXPECT_EQ(bayesHigher.POneTailed, 1.0_ext - bayesLower.POneTailed) << c.name;
        EXPECT_EQ(bayesHigher.PercentBelow, bayesLower.PercentBelow) << c.name;
        EXPECT_EQ(bayesHigher.PercentBelowLower, bayesLower.PercentBelowLower) << c.name;
        EXPECT_EQ(bayesHigher.PercentBelowUpper, bayesLower.PercentBelowUpper) << c.name;
    }
}

// The Bayesian test agrees with the frequentist one within Monte Carlo error: the point
// estimate within four standard errors of the mean of the draws, the interval's ends within
// half a percentage point. Z-CC is the same number from the sample statistics.
TEST(BayesianDeficitTest, AgreesWithTheFrequentistTestOnThePublishedExamples) {
    for (const PublishedDeficit& c : kPublished) {
        const FrequentistDeficitResult f =
            FrequentistDeficitTest(c.inputs, c.n, DeficitDirection::LowerIsWorse, "X");
        DeficitTrace trace;
        trace.keepDraws = true;
        const BayesianDeficitResult b =
            BayesianDeficitTest(c.inputs, c.n, DeficitDirection::LowerIsWorse, "X", &trace);
        ASSERT_EQ(trace.draws.size(), static_cast<std::size_t>(IterationCount));
        const ExtendedReal mean = trace.drawSum / IterationCount;
        ExtendedReal squares = 0;
        for (const double p : trace.draws)
            squares += (p - mean) * (p - mean);
        const double standardError = static_cast<double>(
            100.0_ext * Sqrt(squares / (IterationCount - 1)) / Sqrt(1.0_ext * IterationCount));
        EXPECT_NEAR(static_cast<double>(b.PercentBelow), f.PercentBelow, 4.0 * standardError)
            << c.name;
        EXPECT_NEAR(b.PercentBelowLower, f.PercentBelowLower, 0.5) << c.name;
        EXPECT_NEAR(b.PercentBelowUpper, f.PercentBelowUpper, 0.5) << c.name;
        EXPECT_EQ(b.ZCc, f.ZCc) << c.name;
        EXPECT_EQ(b.POneTailed, trace.drawSum / IterationCount) << c.name;
    }
}

// Each limit of the percentage is Φ of the Z-CC limit of the same rank, times 100, as each
// draw is Φ of its statistic: the ranks are read from the same draws.
TEST(BayesianDeficitTest, PercentageLimitsAreThoseOfTheZCcLimits) {
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    const auto percent = [&normal](double z) {
        return static_cast<double>(static_cast<ExtendedReal>(static_cast<double>(normal.Cdf(z))) *
                                   100.0_ext);
    };
    for (const PublishedDeficit& c : kPublished) {
        const BayesianDeficitResult r =
            BayesianDeficitTest(c.inputs, c.n, DeficitDirection::LowerIsWorse, "X");
        EXPECT_EQ(r.PercentBelowLower, percent(r.ZCcLower)) << c.name;
        EXPECT_EQ(r.PercentBelowUpper, percent(r.ZCcUpper)) << c.name;
        EXPECT_EQ(r.PercentBelowLowerOneSided, percent(r.ZCcLowerOneSided)) << c.name;
        EXPECT_EQ(r.PercentBelowUpperOneSided, percent(r.ZCcUpperOneSided)) << c.name;
        EXPECT_LT(r.ZCcLower, r.ZCcLowerOneSided) << c.name;
        EXPECT_LT(r.ZCcLowerOneSided, r.ZCcUpperOneSided) << c.name;
        EXPECT_LT(r.ZCcUpperOneSided, r.ZCcUpper) << c.name;
    }
}

// Every iteration draws ψ (chi-square, n − 1) and then z (standard normal) from the generator
// at the start seeds: the first draw's statistic from those two variates by hand, and the
// seeds after 100,000 such pairs.
TEST(BayesianDeficitTest, DrawsChiSquareThenNormalFromTheStartSeeds) {
    const SingleTestInputs in = TestXInputs(kExample1);
    DeficitTrace trace;
    trace.keepDraws = true;
    BayesianDeficitTest(in, 20, DeficitDirection::LowerIsWorse, "X", &trace);

    RandomGenerator generator;
    const ChiSquareDistribution chi(19.0_ext);
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    const ExtendedReal psi = chi.Sample(generator);
    const ExtendedReal z = normal.Sample(generator);
    const ExtendedReal sigma = Sqrt(7.0_ext * 7.0_ext * 19.0_ext / psi);
    const ExtendedReal mu = 60.0_ext + sigma * z / Sqrt(20.0_ext);
    const double zStar = static_cast<double>((33.0_ext - mu) / sigma);
    EXPECT_EQ(trace.statistics[0], zStar);
    EXPECT_EQ(trace.draws[0], static_cast<double>(normal.Cdf(zStar)));

    for (int i = 1; i < IterationCount; ++i) {
        chi.Sample(generator);
        normal.Sample(generator);
    }
    EXPECT_EQ(trace.seed1After, generator.Seed1());
    EXPECT_EQ(trace.seed2After, generator.Seed2());
}

// The same inputs give the same bits, run after run. The pinned values are this program's own
// output (a regression guard, not an external reference).
TEST(BayesianDeficitTest, ReproducibleToTheLastBit) {
    struct Case {
        const char* name;
        SingleTestInputs inputs;
        std::int32_t n;
        DeficitDirection direction;
        ExtendedReal percentBelow, pOneTailed, drawSum;
        double lower, upper, zLower, zUpper;
        std::int32_t seed1, seed2;
    };
    const Case cases[] = {
        {"example 1, X", TestXInputs(kExample1), 20, DeficitDirection::LowerIsWorse,
         ExtendedConstant(0x8.5c931cedbf1deefp-7L, 0x85c931cedbf1deef, 0x3ffb),
         ExtendedConstant(0xa.b3ef813050ca279p-14L, 0xab3ef813050ca279, 0x3ff4),
         ExtendedConstant(0x8.2a67aa402ca33b5p+3L, 0x82a67aa402ca33b5, 0x4005),
         0x1.cfbfcd53ceacp-17, 0x1.07ed2dd0a2277p-1, -0x1.48e304605054dp+2, -0x1.485aafb07ca1bp+1,
         1200933674, 470669015},
        {"example 2, Y, higher is worse", TestYInputs(kExample2), 30,
         DeficitDirection::HigherIsWorse,
         ExtendedConstant(0xf.13dcea4ed97b3ccp-1L, 0xf13dcea4ed97b3cc, 0x4001),
         ExtendedConstant(0xe.cb3601bc4085804p-4L, 0xecb3601bc4085804, 0x3ffe),
         ExtendedConstant(0xe.b965bcd10062595p+9L, 0xeb965bcd10062595, 0x400b), std::nan(""),
         std::nan(""), std::nan(""), std::nan(""), 1994519325, 383528183},
    };
    for (const Case& c : cases) {
        DeficitTrace first, second;
        const BayesianDeficitResult a =
            BayesianDeficitTest(c.inputs, c.n, c.direction, "X", &first);
        const BayesianDeficitResult b =
            BayesianDeficitTest(c.inputs, c.n, c.direction, "X", &second);
        EXPECT_EQ(a.PercentBelow, b.PercentBelow) << c.name;
        EXPECT_EQ(a.POneTailed, b.POneTailed) << c.name;
        EXPECT_EQ(a.PercentBelowLower, b.PercentBelowLower) << c.name;
        EXPECT_EQ(a.PercentBelowUpper, b.PercentBelowUpper) << c.name;
        EXPECT_EQ(a.PercentBelowLowerOneSided, b.PercentBelowLowerOneSided) << c.name;
        EXPECT_EQ(a.PercentBelowUpperOneSided, b.PercentBelowUpperOneSided) << c.name;
        EXPECT_EQ(a.ZCcLower, b.ZCcLower) << c.name;
        EXPECT_EQ(a.ZCcUpper, b.ZCcUpper) << c.name;
        EXPECT_EQ(first.drawSum, second.drawSum) << c.name;

        EXPECT_EQ(a.PercentBelow, c.percentBelow) << c.name;
        EXPECT_EQ(a.POneTailed, c.pOneTailed) << c.name;
        EXPECT_EQ(first.drawSum, c.drawSum) << c.name;
        EXPECT_EQ(first.seed1After, c.seed1) << c.name;
        EXPECT_EQ(first.seed2After, c.seed2) << c.name;
        if (!std::isnan(c.lower)) {
            EXPECT_EQ(a.PercentBelowLower, c.lower) << c.name;
            EXPECT_EQ(a.PercentBelowUpper, c.upper) << c.name;
            EXPECT_EQ(a.ZCcLower, c.zLower) << c.name;
            EXPECT_EQ(a.ZCcUpper, c.zUpper) << c.name;
        }
    }
}

// Boost's non-central t with 2 degrees of freedom raises the invalid-operation flag on its way
// to a good value; the frequentist tests leave the caller's flags as they found them, clear
// or raised, so that a later check of the flags does not blame the caller.
TEST(FrequentistDeficitTest, LeavesTheFloatingPointFlagsAsItFoundThem) {
    for (const std::int32_t n : {3, 20}) {
        const AnalysisInputs in{0, 1, 0, 1, 0.5, static_cast<double>(n), -1, 1};
        const auto runAll = [&] {
            FrequentistDeficitTest(TestXInputs(in), n, DeficitDirection::LowerIsWorse, "X");
            UnstandardizedDifferenceTest(in, n);
            RevisedStandardizedDifferenceTest(in, n);
        };
        ClearFloatingPointFaults();
        runAll();
        EXPECT_FALSE(FloatingPointFaultRaised()) << n;

        std::feraiseexcept(FE_OVERFLOW);
        runAll();
        EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW)) << n;
        EXPECT_FALSE(std::fetestexcept(FE_INVALID | FE_DIVBYZERO)) << n;
        ClearFloatingPointFaults();
    }
}

TEST(DeficitTests, RefusesWhatTheArithmeticCannotCarry) {
    const double tiny = 1e-300;
    struct Case {
        const char* name;
        bool bayesian;
        SingleTestInputs inputs;
        std::int32_t n;
        std::string message;
    };
    const Case cases[] = {
        // (case − mean)/SD beyond the largest double.
        {"frequentist, case too far", false, {0, tiny, 1e10}, 20, CaseTooFarMessage("Y")},
        {"Bayesian, case too far", true, {0, tiny, 1e10}, 20, CaseTooFarMessage("Y")},
        // SD² (n − 1) beyond the largest double.
        {"Bayesian, SD too large", true, {0, 1e200, 0}, 20, SdTooLargeMessage("Y")},
        // A finite z score whose drawn statistics lie beyond ±65536, where Φ is not evaluated.
        {"Bayesian, statistic too extreme", true, {0, 1, 1e5}, 20,
         DeficitExtremeStatisticMessage("Y")},
    };
    for (const Case& c : cases) {
        try {
            if (c.bayesian)
                BayesianDeficitTest(c.inputs, c.n, DeficitDirection::LowerIsWorse, "Y");
            else
                FrequentistDeficitTest(c.inputs, c.n, DeficitDirection::LowerIsWorse, "Y");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const AnalysisError& e) {
            EXPECT_EQ(e.what(), c.message) << c.name;
        }
    }
}

// Z-CC √n so far out that the non-central t distribution cannot be evaluated near it: t and
// its p values, which need no non-central t, are still given; the intervals are left out with
// their reason.
TEST(DeficitTests, IntervalsBeyondTheNonCentralTAreLeftOutWithTheirReason) {
    struct Case {
        const char* name;
        SingleTestInputs inputs;
        std::int32_t n;
        double zCc;
    };
    const Case cases[] = {
        {"far below, n = 3", {0, 1, -1e5}, 3, -1e5},
        {"5 SDs above, n = 2^31 - 1", {0, 1, 5}, 2147483647, 5},
        {"1,000 SDs below, n = 10,000", {0, 1, -1000}, 10000, -1000},
    };
    for (const Case& c : cases) {
        const FrequentistDeficitResult r =
            FrequentistDeficitTest(c.inputs, c.n, DeficitDirection::LowerIsWorse, "Y");
        EXPECT_EQ(r.IntervalNote, NonCentralIntervalMessage("the case's score on Test Y"))
            << c.name;
        EXPECT_EQ(r.ZCc, c.zCc) << c.name;
        EXPECT_EQ(r.DegreesOfFreedom, c.n - 1) << c.name;
        EXPECT_TRUE(std::isfinite(r.T)) << c.name;
        // The case's side of the distribution: nearly all controls above it, or below.
        EXPECT_EQ(r.POneTailed < 0.5, c.zCc < 0) << c.name;
        EXPECT_LT(r.PTwoTailed, 1e-6) << c.name;
        EXPECT_EQ(r.PercentBelow, 100.0 * r.POneTailed) << c.name;
        EXPECT_EQ(r.ZCcLower, 0.0) << c.name;
        EXPECT_EQ(r.ZCcUpper, 0.0) << c.name;
    }
    // Just inside what can be evaluated, the interval is computed and no note given.
    const FrequentistDeficitResult inside =
        FrequentistDeficitTest({0, 1, -5}, 10000, DeficitDirection::LowerIsWorse, "Y");
    EXPECT_EQ(inside.IntervalNote, "");
    EXPECT_LT(inside.ZCcLower, -5.0);
    EXPECT_GT(inside.ZCcUpper, -5.0);
}

}  // namespace
}  // namespace talvane
