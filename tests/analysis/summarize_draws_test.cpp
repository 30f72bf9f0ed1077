#include "analysis/summarize_draws.h"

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
    SummarizeDraws(draws, 20000.0L, r);  // 20% of the draws' maximum sum
    EXPECT_FALSE(r.Folded);
    EXPECT_EQ(r.PointEstimate, 20.0L);
    EXPECT_EQ(r.PValue, 0.4L);
    // Rank k holds (k - 1) / 100000; times 100, as a double.
    EXPECT_EQ(r.LowerLimit, static_cast<double>(static_cast<long double>(2499 / 100000.0) * 100));
    EXPECT_EQ(r.UpperLimit, static_cast<double>(static_cast<long double>(97499 / 100000.0) * 100));
    EXPECT_EQ(r.LowerLimitOneSided,
              static_cast<double>(static_cast<long double>(4999 / 100000.0) * 100));
    EXPECT_EQ(r.UpperLimitOneSided,
              static_cast<double>(static_cast<long double>(94999 / 100000.0) * 100));
    // Reordered, but every draw is still there.
    std::vector<double> sorted = draws;
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> expected = Ramp();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
}

TEST(SummarizeDraws, FoldAtFifty) {
    struct Case {
        long double sum;
        bool folded;
        long double estimate;
    };
    const Case cases[] = {
        {50000.0L, false, 50.0L},  // exactly 50 is not mirrored
        {50000.1L, true, 100.0L - 50000.1L / 100000.0L * 100.0L},
        {100000.0L, true, 0.0L},
    };
    std::vector<double> draws = Ramp();
    AnalysisResult unfolded;
    SummarizeDraws(draws, 20000.0L, unfolded);
    auto mirrored = [](double limit) { return static_cast<double>(100.0L - limit); };
    for (const Case& c : cases) {
        draws = Ramp();
        AnalysisResult r;
        SummarizeDraws(draws, c.sum, r);
        EXPECT_EQ(r.Folded, c.folded) << static_cast<double>(c.sum);
        EXPECT_EQ(r.PointEstimate, c.estimate);
        EXPECT_EQ(r.PValue, c.estimate / 50.0L);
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
    std::vector<double> draws(IterationCount, 1.0);
    AnalysisResult r;
    SummarizeDraws(draws, static_cast<long double>(IterationCount), r);
    EXPECT_TRUE(r.Folded);
    EXPECT_EQ(r.PointEstimate, 0.0L);
    EXPECT_EQ(r.LowerLimit, 0.0);
    EXPECT_EQ(r.UpperLimit, 0.0);
    EXPECT_EQ(r.LowerLimitOneSided, 0.0);
    EXPECT_EQ(r.UpperLimitOneSided, 0.0);
}

TEST(CaseZScores, AgainstTheControlMeans) {
    AnalysisResult r;
    CaseZScores(AnalysisInputs{100, 15, 50, 10, 0.6, 30, 130, 45}, r);
    EXPECT_EQ(r.ZScoreX, 2.0);
    EXPECT_EQ(r.ZScoreY, -0.5);
}

}  // namespace
}  // namespace talvane
