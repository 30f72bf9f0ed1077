/*
 * Checks SummarizeDraws, which takes the simulation's draws and their sum and fills an
 * AnalysisResult. It fills in a percentage point estimate, its p value, and two-sided and
 * one-sided limits read from the draws at fixed ranks, mirroring all of them about 100 when the
 * estimate is above 50. It also checks CaseZScores, which expresses the case's scores as z scores
 * against the control means and SDs. Ramp gives a shuffled set of known values, so the value at
 * each rank can be worked out by hand.
 */
#include "analysis/summarize_draws.h"
#include "support/extended_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace talvane {
namespace {

// Draws (k - 1) / 100000 for k = 1 .. IterationCount, shuffled, so that the k-th smallest is
// (k - 1) / 100000 and the summary must find the ranks.
std::vector<double> Ramp() {
    std::vector<double> draws(IterationCount);
    for (int i = 0; i < IterationCount; ++i)
        draws[i] = static_cast<double>(i) / IterationCount;
    std::shuffle(draws.begin(), draws.end(), std::mt19937(11));
    return draws;
}

TEST(SummarizeDraws, LimitsAreReadAtTheirRanks) {
    std::vector<double> draws = Ramp();
    AnalysisResult r;
    // A sum of 20000 over IterationCount draws is 20%, so the point estimate is 20 and the p value
    // 20 / 50 = 0.4.
    SummarizeDraws(draws, 20000.0_ext, r);  // 20% of the draws' maximum sum
    EXPECT_FALSE(r.Folded);
    EXPECT_EQ(r.PointEstimate, 20.0_ext);
    EXPECT_EQ(r.PValue, ExtendedConstant(0.4L, 0xcccccccccccccccd, 0x3ffd));
    // Rank k holds (k - 1) / 100000; times 100, as a double.
    EXPECT_EQ(r.LowerLimit, static_cast<double>(static_cast<ExtendedReal>(2499 / 100000.0) * 100));
    EXPECT_EQ(r.UpperLimit, static_cast<double>(static_cast<ExtendedReal>(97499 / 100000.0) * 100));
    // The one-sided limits sit at ranks 5000 and 95000, which hold 4999 and 94999 over 100000; the
    // two-sided ones sit at ranks 2500 and 97500. Each value is widened to extended, scaled by 100
    // and rounded back to double.
    EXPECT_EQ(r.LowerLimitOneSided,
              static_cast<double>(static_cast<ExtendedReal>(4999 / 100000.0) * 100));
    EXPECT_EQ(r.UpperLimitOneSided,
              static_cast<double>(static_cast<ExtendedReal>(94999 / 100000.0) * 100));
    // Reordered, but every draw is still there.
    std::vector<double> sorted = draws;
    // SummarizeDraws may reorder the draws but must not change them, so both sides are sorted
    // before comparing.
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> expected = Ramp();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
}

TEST(SummarizeDraws, FoldAtFifty) {
    struct Case {
        ExtendedReal sum;
        bool folded;
        ExtendedReal estimate;
    };
    // Just above half of the maximum sum, so the estimate is just over 50 and must fold.
    const ExtendedReal aboveHalf = ExtendedConstant(50000.1L, 0xc35019999999999a, 0x400e);
    const Case cases[] = {
        {50000.0_ext, false, 50.0_ext},  // exactly 50 is not mirrored
        {aboveHalf, true, 100.0_ext - aboveHalf / 100000.0_ext * 100.0_ext},
        {100000.0_ext, true, 0.0_ext},
    };
    // Limits from sum 20000 serve as the unfolded reference: the sum changes only the estimate, as
    // the unfolded case at exactly 50000 shows by matching them.
    std::vector<double> draws = Ramp();
    AnalysisResult unfolded;
    SummarizeDraws(draws, 20000.0_ext, unfolded);
    auto mirrored = [](double limit) { return static_cast<double>(100.0_ext - limit); };
    for (const Case& c : cases) {
        // Each case starts from a fresh Ramp because the previous call reordered the vector.
        draws = Ramp();
        AnalysisResult r;
        SummarizeDraws(draws, c.sum, r);
        EXPECT_EQ(r.Folded, c.folded) << static_cast<double>(c.sum);
        EXPECT_EQ(r.PointEstimate, c.estimate);
        EXPECT_EQ(r.PValue, c.estimate / 50.0_ext);
        // Folding mirrors each limit about 100 and swaps lower with upper, so the folded lower
        // limit is 100 minus the unfolded upper.
        if (c.folded) {
            EXPECT_EQ(r.LowerLimit, mirrored(unfolded.UpperLimit));
            EXPECT_EQ(r.UpperLimit, mirrored(unfolded.LowerLimit));
            EXPECT_EQ(r.LowerLimitOneSided, mirrored(unfolded.UpperLimitOneSided));
            EXPECT_EQ(r.UpperLimitOneSided, mirrored(unfolded.LowerLimitOneSided));
        } else {
            EXPECT_EQ(r.LowerLimit, unfolded.LowerLimit);
            EXPECT_EQ(r.UpperLimit, unfolded.UpperLimit);
        }
    }
}

TEST(SummarizeDraws, AllDrawsOne) {
    // Every draw is 1 and the sum equals the count, giving an estimate of 100; it folds to 0, and
    // every limit, 100 mirrored, becomes 0.
    std::vector<double> draws(IterationCount, 1.0);
    AnalysisResult r;
    SummarizeDraws(draws, static_cast<ExtendedReal>(IterationCount), r);
    EXPECT_TRUE(r.Folded);
    EXPECT_EQ(r.PointEstimate, 0.0_ext);
    EXPECT_EQ(r.LowerLimit, 0.0);
    EXPECT_EQ(r.UpperLimit, 0.0);
    EXPECT_EQ(r.LowerLimitOneSided, 0.0);
    EXPECT_EQ(r.UpperLimitOneSided, 0.0);
}

// (130 - 100) / 15 = 2 and (45 - 50) / 10 = -0.5, both exact in double, so equality holds exactly.
TEST(CaseZScores, AgainstTheControlMeans) {
    AnalysisResult r;
    CaseZScores(AnalysisInputs{100, 15, 50, 10, 0.6, 30, 130, 45}, r);
    EXPECT_EQ(r.ZScoreX, 2.0);
    EXPECT_EQ(r.ZScoreY, -0.5);
}

}  // namespace
}  // namespace talvane
