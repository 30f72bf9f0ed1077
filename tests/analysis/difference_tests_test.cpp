// The frequentist difference tests: the revised standardized difference test and the
// unstandardized difference test.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analysis/deficit_tests.h"
#include "analysis/difference_tests.h"
#include "analysis/posterior_simulation.h"

namespace talvane {
namespace {

// The published worked examples (see deficit_tests_test.cpp); example 2 with r = 0.8.
const AnalysisInputs kExample1{60, 7, 24, 4.8, 0.68, 20, 33, 15};
const AnalysisInputs kExample2{100, 15, 105, 10, 0.8, 30, 130, 90};

// Half a unit in the last of `decimals` printed decimals.
double HalfUnit(int decimals) {
    return 0.5 * std::pow(10.0, -decimals);
}

AnalysisInputs Swapped(const AnalysisInputs& in) {
    return {in.MeanY, in.SdY, in.MeanX, in.SdX, in.Correlation, in.SampleSize, in.CaseY, in.CaseX};
}

// Published worked examples at their printed precision: example 1 |c| = 2.2998 with 19
// degrees of freedom and two-tailed p = 0.03296; example 2 c = 5.21 (its Z-DCC is 5.53). The
// statistic takes the sign of z_X − z_Y: −3.857 + 1.875 in example 1, 2 + 1.5 in example 2.
TEST(RevisedStandardizedDifferenceTest, PublishedWorkedExamples) {
    const RevisedStandardizedDifferenceResult one = RevisedStandardizedDifferenceTest(kExample1, 20);
    EXPECT_NEAR(one.Statistic, -2.2998, HalfUnit(4));
    EXPECT_EQ(one.DegreesOfFreedom, 19);
    EXPECT_NEAR(one.PTwoTailed, 0.03296, HalfUnit(5));
    // The percentage more extreme in the case's direction is half the two-tailed p.
    EXPECT_NEAR(one.PercentMoreExtreme, 0.03296 / 2 * 100, HalfUnit(5) / 2 * 100);

    const RevisedStandardizedDifferenceResult two = RevisedStandardizedDifferenceTest(kExample2, 30);
    EXPECT_NEAR(two.Statistic, 5.21, HalfUnit(2));
    EXPECT_EQ(two.DegreesOfFreedom, 29);
    EXPECT_NEAR(two.PercentMoreExtreme, two.PTwoTailed * 50, 1e-15);
}

// Swapping the tests negates the statistic and keeps p; no difference gives 0, p = 1, 50%.
TEST(RevisedStandardizedDifferenceTest, SignFollowsTheDifference) {
    for (const AnalysisInputs& in : {kExample1, kExample2}) {
        const RevisedStandardizedDifferenceResult r = RevisedStandardizedDifferenceTest(in, 25);
        const RevisedStandardizedDifferenceResult s =
            RevisedStandardizedDifferenceTest(Swapped(in), 25);
        EXPECT_EQ(s.Statistic, -r.Statistic);
        EXPECT_EQ(s.PTwoTailed, r.PTwoTailed);
    }
    const RevisedStandardizedDifferenceResult none =
        RevisedStandardizedDifferenceTest({10, 2, 50, 5, 0.3, 20, 12, 55}, 20);
    EXPECT_EQ(none.Statistic, 0.0);
    EXPECT_EQ(none.PTwoTailed, 1.0);
    EXPECT_EQ(none.PercentMoreExtreme, 50.0);
}

// For a tiny difference, c² = −2d / (b + √(b² − 4ad)) is −d/b to a relative a|d|/b², far below
// double precision: c = |z_X − z_Y| √(2 n (n − 1)² / ((n + 1) b)). The textbook form
// (−b + √(b² − 4ad)) / (2a) loses every digit there to cancellation.
TEST(RevisedStandardizedDifferenceTest, TinyDifferencesKeepTheirDigits) {
    const struct {
        double r;
        std::int32_t n;
        double caseX;
    } cases[] = {{0.5, 20, 1e-9}, {-0.7, 5, -3e-12}, {0.95, 1000, 2e-7}};
    for (const auto& c : cases) {
        const AnalysisInputs in{0, 1, 0, 1, c.r, static_cast<double>(c.n), c.caseX, 0};
        const double m = c.n - 1.0;
        const double b =
            (1 - c.r) * (4 * m * m + 4 * (1 + c.r) * m + (1 + c.r) * (5 + c.r));
        const double expected = c.caseX * std::sqrt(2 * c.n * m * m / ((c.n + 1) * b));
        EXPECT_NEAR(RevisedStandardizedDifferenceTest(in, c.n).Statistic, expected,
                    1e-13 * std::fabs(expected))
            << "r = " << c.r;
    }
}

// Published worked example 1 at its printed precision: t = −3.4224, two-tailed p = 0.00286,
// 0.1428% of controls below the case with the interval 0.000137% to 1.0425%.
TEST(UnstandardizedDifferenceTest, PublishedWorkedExample) {
    const UnstandardizedDifferenceResult r = UnstandardizedDifferenceTest(kExample1, 20);
    EXPECT_NEAR(r.T, -3.4224, HalfUnit(4));
    EXPECT_EQ(r.DegreesOfFreedom, 19);
    EXPECT_NEAR(r.PTwoTailed, 0.00286, HalfUnit(5));
    EXPECT_NEAR(r.PercentBelow, 0.1428, HalfUnit(4));
    EXPECT_NEAR(r.PercentBelowLower, 0.000137, HalfUnit(6));
    EXPECT_NEAR(r.PercentBelowUpper, 1.0425, HalfUnit(4));
    EXPECT_LT(r.ZDccLower, r.ZDcc);
    EXPECT_LT(r.ZDcc, r.ZDccUpper);
}

// The test is the deficit test's procedure on the difference scores X − Y: controls with mean
// x̄ − ȳ and SD √(s_x² + s_y² − 2 r s_x s_y), the case at x* − y*. Swapping the tests mirrors
// it: t changes sign and the percentages become their complements.
TEST(UnstandardizedDifferenceTest, IsTheDeficitTestOnTheDifferenceScores) {
    for (const AnalysisInputs& in : {kExample1, kExample2}) {
        const std::int32_t n = static_cast<std::int32_t>(in.SampleSize);
        const UnstandardizedDifferenceResult r = UnstandardizedDifferenceTest(in, n);
        const double sd = std::sqrt(in.SdX * in.SdX + in.SdY * in.SdY -
                                    2 * in.Correlation * in.SdX * in.SdY);
        const FrequentistDeficitResult d = FrequentistDeficitTest(
            {in.MeanX - in.MeanY, sd, in.CaseX - in.CaseY}, n, DeficitDirection::LowerIsWorse, "X");
        EXPECT_NEAR(r.T, d.T, 1e-14 * std::fabs(d.T));
        EXPECT_NEAR(r.PercentBelow, d.PercentBelow, 1e-12 * d.PercentBelow);
        EXPECT_NEAR(r.ZDcc, d.ZCc, 1e-14 * std::fabs(d.ZCc));
        EXPECT_NEAR(r.ZDccLower, d.ZCcLower, 1e-13 * std::fabs(d.ZCcLower));
        EXPECT_NEAR(r.ZDccUpper, d.ZCcUpper, 1e-13 * std::fabs(d.ZCcUpper));
        EXPECT_NEAR(r.PercentBelowLower, d.PercentBelowLower, 1e-11 * d.PercentBelowLower);
        EXPECT_NEAR(r.PercentBelowUpper, d.PercentBelowUpper, 1e-11 * d.PercentBelowUpper);
        EXPECT_NEAR(r.PTwoTailed, d.PTwoTailed, 1e-12 * d.PTwoTailed);

        const UnstandardizedDifferenceResult s = UnstandardizedDifferenceTest(Swapped(in), n);
        EXPECT_EQ(s.T, -r.T);
        EXPECT_EQ(s.PTwoTailed, r.PTwoTailed);
        EXPECT_NEAR(s.PercentBelow, 100 - r.PercentBelow, 1e-12);
        EXPECT_NEAR(s.PercentBelowLower, 100 - r.PercentBelowUpper, 1e-12);
        EXPECT_NEAR(s.PercentBelowUpper, 100 - r.PercentBelowLower, 1e-12);
    }
}

TEST(DifferenceTests, RefuseWhatTheArithmeticCannotCarry) {
    struct Case {
        const char* name;
        bool revised;
        AnalysisInputs inputs;
        std::string message;
    };
    const Case cases[] = {
        {"revised, X too far", true, {0, 1e-300, 0, 1, 0.5, 20, 1e10, 0}, CaseTooFarMessage("X")},
        {"revised, Y too far", true, {0, 1, 0, 1e-300, 0.5, 20, 0, 1e10}, CaseTooFarMessage("Y")},
        // z_X − z_Y = 2e200: its square is beyond the largest double.
        {"revised, statistic too large", true, {0, 1, 0, 1, 0.5, 20, 1e200, -1e200},
         RevisedStatisticMessage},
        // s_x² and s_y² underflow to 0.
        {"unstandardized, SD of the differences 0", false, {0, 1e-200, 0, 1e-200, 0.5, 20, 1, 0},
         DifferenceSdMessage},
        {"unstandardized, SD of the differences too large", false,
         {0, 1e200, 0, 1, 0.5, 20, 1, 0}, DifferenceSdMessage},
        {"unstandardized, difference beyond a double", false,
         {0, 1, 0, 1, 0.5, 20, 1e308, -1e308}, DifferenceTooFarMessage},
        // The differences' SD about 1.4e-160: 1e200 of them is beyond a double.
        {"unstandardized, difference too many SDs away", false,
         {0, 1e-160, 0, 1e-160, 0, 20, 1e200, 0}, DifferenceTooFarMessage},
    };
    for (const Case& c : cases) {
        const std::int32_t n = static_cast<std::int32_t>(c.inputs.SampleSize);
        try {
            if (c.revised)
                RevisedStandardizedDifferenceTest(c.inputs, n);
            else
                UnstandardizedDifferenceTest(c.inputs, n);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const AnalysisError& e) {
            EXPECT_EQ(e.what(), c.message) << c.name;
        }
    }
}

// The case's difference so far out that the non-central t cannot be evaluated near Z-DCC √n:
// t and p stand, the intervals are left out with their reason.
TEST(DifferenceTests, UnstandardizedIntervalBeyondTheNonCentralTIsLeftOut) {
    const AnalysisInputs far{0, 1, 0, 1, 0, 3, 2e5, 0};
    const UnstandardizedDifferenceResult r = UnstandardizedDifferenceTest(far, 3);
    EXPECT_EQ(r.IntervalNote, NonCentralIntervalMessage("the case's difference"));
    EXPECT_EQ(r.DegreesOfFreedom, 2);
    EXPECT_GT(r.T, 1e5);
    EXPECT_LT(r.PTwoTailed, 1e-9);
    EXPECT_EQ(r.ZDcc, 2e5 / std::sqrt(2.0));
    EXPECT_EQ(r.ZDccLower, 0.0);
    EXPECT_EQ(r.PercentBelowUpper, 0.0);
    // An ordinary case has its intervals and no note.
    const UnstandardizedDifferenceResult near =
        UnstandardizedDifferenceTest({100, 15, 50, 10, 0.6, 30, 95, 40}, 30);
    EXPECT_EQ(near.IntervalNote, "");
    EXPECT_LT(near.ZDccLower, near.ZDcc);
    EXPECT_GT(near.ZDccUpper, near.ZDcc);
}

}  // namespace
}  // namespace talvane
