// The effect size of the case's difference (Z-DCC) and its credible limits.

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/posterior_simulation.h"
#include "analysis/summarize_draws.h"
#include "distrib/normal_distribution.h"
#include "support/extended_print.h"

namespace talvane {
namespace {

// The worksheet's example, and the same controls with a case whose difference lies on the
// other side, so that its percentage is not folded.
const AnalysisInputs kExample{100, 15, 50, 10, 0.6, 30, 95, 40};
const AnalysisInputs kOtherSide{100, 15, 50, 10, 0.6, 30, 70, 52};

TEST(CaseEffectSize, ClosedFormsOfTheExample) {
    // Standardized: zX = -1/3, zY = -1, so (2/3) / √(2 - 1.2) = 0.745355992499929898803...
    EXPECT_DOUBLE_EQ(CaseEffectSize(kExample, TestKind::Standardized),
                     (2.0 / 3.0) / std::sqrt(0.8));
    EXPECT_NEAR(CaseEffectSize(kExample, TestKind::Standardized), 0.7453559924999299, 1e-16);
    // Unstandardized: (95 - 40 - (100 - 50)) / √(225 + 100 - 2 · 0.6 · 15 · 10) = 5 / √145
    // = 0.415227399268699...
    EXPECT_NEAR(CaseEffectSize(kExample, TestKind::Unstandardized), 5.0 / std::sqrt(145.0), 1e-16);
    // The other side's standardized difference: zX = -2, zY = 0.2.
    EXPECT_NEAR(CaseEffectSize(kOtherSide, TestKind::Standardized), -2.2 / std::sqrt(0.8), 1e-15);
}

// Φ of each end of the interval, as the draws are made from the statistics (rounded to a
// double, times 100 in extended precision, stored as a double), gives the percentage limit
// of the same rank exactly; a folded result mirrors both, so its lower limit comes from the
// upper end and its upper limit from the lower end.
TEST(RunAnalysis, EffectSizeLimitsGiveThePercentageLimits) {
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    const auto percent = [&normal](double t, bool folded) {
        const double p = static_cast<double>(normal.Cdf(t));
        const double unfolded = static_cast<double>(static_cast<ExtendedReal>(p) * 100.0_ext);
        return folded ? static_cast<double>(100.0_ext - unfolded) : unfolded;
    };
    struct Case {
        const char* name;
        AnalysisInputs inputs;
        TestKind kind;
        bool folded;
    };
    const Case cases[] = {
        {"example", kExample, TestKind::Standardized, true},
        {"example unstandardized", kExample, TestKind::Unstandardized, true},
        {"other side", kOtherSide, TestKind::Standardized, false},
        {"other side unstandardized", kOtherSide, TestKind::Unstandardized, false},
    };
    for (const Case& c : cases) {
        const AnalysisResult r = RunAnalysis(c.inputs, 30, c.kind);
        ASSERT_EQ(r.Folded, c.folded) << c.name;
        EXPECT_LT(r.ZDccLower, r.ZDccLowerOneSided) << c.name;
        EXPECT_LT(r.ZDccLowerOneSided, r.ZDccUpperOneSided) << c.name;
        EXPECT_LT(r.ZDccUpperOneSided, r.ZDccUpper) << c.name;
        if (c.folded) {
            EXPECT_EQ(percent(r.ZDccUpper, true), r.LowerLimit) << c.name;
            EXPECT_EQ(percent(r.ZDccLower, true), r.UpperLimit) << c.name;
            EXPECT_EQ(percent(r.ZDccUpperOneSided, true), r.LowerLimitOneSided) << c.name;
            EXPECT_EQ(percent(r.ZDccLowerOneSided, true), r.UpperLimitOneSided) << c.name;
        } else {
            EXPECT_EQ(percent(r.ZDccLower, false), r.LowerLimit) << c.name;
            EXPECT_EQ(percent(r.ZDccUpper, false), r.UpperLimit) << c.name;
            EXPECT_EQ(percent(r.ZDccLowerOneSided, false), r.LowerLimitOneSided) << c.name;
            EXPECT_EQ(percent(r.ZDccUpperOneSided, false), r.UpperLimitOneSided) << c.name;
        }
        // The point estimate lies inside its interval.
        EXPECT_LT(r.ZDccLower, r.ZDcc) << c.name;
        EXPECT_LT(r.ZDcc, r.ZDccUpper) << c.name;
    }
}

// The statistics kept in the trace are the draws' own: Φ of each is its draw.
TEST(RunAnalysis, KeptStatisticsGiveTheDraws) {
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    AnalysisTrace trace;
    trace.keepDraws = trace.keepStatistics = true;
    RunAnalysis(kExample, 30, TestKind::Standardized, &trace);
    ASSERT_EQ(trace.statistics.size(), trace.draws.size());
    for (std::size_t i = 0; i < trace.draws.size(); i += 997)
        ASSERT_EQ(static_cast<double>(normal.Cdf(trace.statistics[i])), trace.draws[i]) << i;
}

}  // namespace
}  // namespace talvane
