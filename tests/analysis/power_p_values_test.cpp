// The p values the power studies take from the Bayesian tests: with every iteration the tests'
// own p, bit for bit, and with fewer the p of the first draws, as the draws themselves give it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/deficit_tests.h"
#include "analysis/posterior_simulation.h"
#include "extended/extended_real.h"

namespace talvane {
namespace {

// Arguments passed unchanged both to the full conditioned analysis and to the p-value function, so
// the two calls see the same inputs.
struct DifferenceCase {
    AnalysisInputs inputs;
    std::int32_t n;
    ExtendedReal precision;
    TestKind kind;
    Prior prior;
};

const DifferenceCase kDifferenceCases[] = {
    {{100, 15, 50, 10, 0.6, 30, 95, 40}, 30, 30, TestKind::Standardized, Prior::Standard},
    {{100, 15, 50, 10, 0.6, 30, 130, 40}, 30, 30, TestKind::Unstandardized, Prior::Standard},
    {{10, 2, 12, 3, 0.5, 5, 6, 13}, 5, 5, TestKind::Standardized, Prior::Calibrated},
    // The controls at a case's covariate values: n − m and 1/h.
    {{42.2, 9.12, 25.3, 5.3, 0.363, 40, 35, 28}, 38, 31.25, TestKind::Standardized,
     Prior::Standard},
};

TEST(PowerPValues, DifferenceTestsPIsTheAnalysissOwn) {
    for (const DifferenceCase& c : kDifferenceCases) {
        AnalysisTrace trace;
        // Asks the analysis to keep its per-iteration values in trace.draws; the loop below reads
        // the first 1,000 of them.
        trace.keepDraws = true;
        const AnalysisResult whole =
            RunConditionedAnalysis(c.inputs, c.n, c.precision, c.kind, &trace, 1, c.prior);
        // With IterationCount iterations the p function must give exactly the analysis's own p,
        // hence EXPECT_EQ and no tolerance.
        EXPECT_EQ(ConditionedAnalysisPValue(c.inputs, c.n, c.precision, c.kind, c.prior,
                                            IterationCount),
                  whole.PValue);
        // The first 1,000 draws, summed in draw order and folded as the analysis folds.
        ExtendedReal sum = 0.0_ext;
        for (std::size_t i = 0; i < 1000; ++i)
            sum = sum + trace.draws[i];
        // The mean as a percent, reflected about 50 to the nearer tail: a mean of 0.97 gives 97,
        // then 3.
        ExtendedReal percent = sum / 1000.0_ext * 100.0_ext;
        if (percent > 50.0_ext)
            percent = 100.0_ext - percent;
        // Dividing the folded percent, at most 50, by 50 puts p in [0, 1]: the 3 above gives 0.06.
        EXPECT_EQ(ConditionedAnalysisPValue(c.inputs, c.n, c.precision, c.kind, c.prior, 1000),
                  percent / 50.0_ext);
    }
}

TEST(PowerPValues, DeficitTestsPIsTheTestsOwn) {
    const SingleTestInputs in{100, 15, 70};
    for (const DeficitDirection direction :
         {DeficitDirection::LowerIsWorse, DeficitDirection::HigherIsWorse}) {
        // Each direction is checked at both precisions, four runs in all.
        for (const ExtendedReal precision : {16.0_ext, 12.5_ext}) {
            DeficitTrace trace;
            // The comparison below reads the first 500 kept draws.
            trace.keepDraws = true;
            const BayesianDeficitResult whole =
                BayesianDeficitTest(in, 16, precision, direction, "X", &trace);
            // As above, the full count must reproduce the test's one-tailed p bit for bit.
            EXPECT_EQ(BayesianDeficitPValue(in, 16, precision, direction, "X", IterationCount),
                      whole.POneTailed);
            ExtendedReal sum = 0.0_ext;
            for (std::size_t i = 0; i < 500; ++i)
                sum = sum + trace.draws[i];
            const ExtendedReal mean = sum / 500.0_ext;
            // For LowerIsWorse p is the mean of the first 500 draws; for HigherIsWorse it is its
            // complement, so a mean of 0.2 gives 0.8.
            EXPECT_EQ(BayesianDeficitPValue(in, 16, precision, direction, "X", 500),
                      direction == DeficitDirection::LowerIsWorse ? mean : 1.0_ext - mean);
        }
    }
}

TEST(PowerPValues, RefusesAnIterationCountOutsideItsRange) {
    const std::string message = "The number of iterations must lie between 1 and 100000.";
    // Zero and one past IterationCount lie just outside the accepted range.
    for (const std::int32_t iterations : {0, IterationCount + 1}) {
        try {
            ConditionedAnalysisPValue(kDifferenceCases[0].inputs, 30, 30, TestKind::Standardized,
                                      Prior::Standard, iterations);
            // Reached only if no exception was thrown; the failure records the count and the loop
            // goes on.
            ADD_FAILURE() << iterations;
        } catch (const AnalysisError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
        try {
            // The deficit p function must refuse the same counts with the same message.
            BayesianDeficitPValue({100, 15, 70}, 16, 16, DeficitDirection::LowerIsWorse, "X",
                                  iterations);
            ADD_FAILURE() << iterations;
        } catch (const AnalysisError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

}  // namespace
}  // namespace talvane
