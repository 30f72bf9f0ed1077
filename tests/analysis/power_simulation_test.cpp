// The simulated power of the tests without a closed form.

#include "analysis/power_simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/posterior_simulation.h"
#include "analysis/power_closed_form.h"

namespace talvane {
namespace {

PowerSimulation Deficit(double caseScore, std::int32_t n, std::int32_t iterations) {
    PowerSimulation s;
    s.test = SimulatedTest::BayesianDeficit;
    s.population = {1, {100}, {15}, {{1}}, {caseScore}, {}};
    s.n = n;
    s.iterations = iterations;
    return s;
}

PowerSimulation Difference(SimulatedTest test, std::int32_t n) {
    PowerSimulation s;
    s.test = test;
    s.population = {2, {100, 50}, {15, 10}, {{1, 0.6}, {0.6, 1}}, {70, 52}, {}};
    s.n = n;
    s.iterations = 2000;
    return s;
}

// Study i's generator is the seed's jumped ahead by i × 2^40 steps, and seed S's first
// component starts S × 2^20 steps on from the start seeds.
TEST(PowerSimulation, EachStudyHasAGeneratorOfItsOwn) {
    const RandomGenerator start;
    const RandomGenerator seed1 = StudyGenerator(1, 0);
    EXPECT_EQ(seed1.Seed1(), start.JumpedAhead(std::uint64_t{1} << 20).Seed1());
    EXPECT_EQ(seed1.Seed2(), start.Seed2());
    const RandomGenerator study7 = StudyGenerator(1, 7);
    EXPECT_EQ(study7.Seed1(), seed1.JumpedAhead(7 * (std::uint64_t{1} << 40)).Seed1());
    EXPECT_EQ(study7.Seed2(), seed1.JumpedAhead(7 * (std::uint64_t{1} << 40)).Seed2());
    EXPECT_NE(StudyGenerator(2, 0).Seed1(), seed1.Seed1());
}

// The counts do not depend on the number of jobs, nor on the shards the studies are split in:
// the shards' counts add up to the whole run's, study for study.
TEST(PowerSimulation, JobsAndShardsChangeNoCount) {
    for (const PowerSimulation& s :
         {Deficit(70, 10, 500), Difference(SimulatedTest::BayesianStandardized, 12),
          Difference(SimulatedTest::RevisedStandardized, 12)}) {
        const PowerSimulator simulator(s);
        const PowerCounts whole = *SimulatePower(simulator, 60, 1);
        EXPECT_EQ(whole.studies, 60);
        EXPECT_GT(whole.significant, 0);
        EXPECT_LT(whole.significant, 60);
        for (const int jobs : {2, 3}) {
            const PowerCounts other = *SimulatePower(simulator, 60, jobs);
            EXPECT_EQ(other.significant, whole.significant) << jobs << " jobs";
            EXPECT_EQ(other.failed, whole.failed);
        }
        for (const std::int64_t shards : {2, 5}) {
            PowerCounts sum;
            for (std::int64_t k = 0; k < shards; ++k) {
                const PowerCounts part = *SimulatePower(simulator, 60, 2, k, shards);
                sum.studies += part.studies;
                sum.significant += part.significant;
                sum.failed += part.failed;
            }
            EXPECT_EQ(sum.studies, 60);
            EXPECT_EQ(sum.significant, whole.significant) << shards << " shards";
            EXPECT_EQ(sum.failed, whole.failed);
        }
        // One study alone gives what it gave among the others.
        std::int64_t significant = 0;
        for (std::int64_t i = 0; i < 60; ++i)
            significant += simulator.RunStudy(i) == StudyOutcome::Significant ? 1 : 0;
        EXPECT_EQ(significant, whole.significant);
    }
}

// The Bayesian test for a deficit and the t test test the same hypothesis with p values that
// agree within the draws' error: the simulated power of the one agrees with the closed form of
// the other within four binomial standard errors of 200 studies.
TEST(PowerSimulation, BayesianDeficitAgreesWithTheTTestsClosedForm) {
    struct Case {
        double caseScore;
        std::int32_t n;
        DeficitDirection direction;
    };
    const Case cases[] = {
        {70, 16, DeficitDirection::LowerIsWorse},
        {80, 6, DeficitDirection::LowerIsWorse},
        {130, 40, DeficitDirection::HigherIsWorse},
        {95, 20, DeficitDirection::LowerIsWorse},
    };
    for (const Case& c : cases) {
        PowerSimulation s = Deficit(c.caseScore, c.n, 5000);
        s.direction = c.direction;
        const PowerEstimate simulated = EstimatePower(*SimulatePower(PowerSimulator(s), 200, 2));
        const double exact =
            TTestPower(DeficitEffect(c.caseScore, 100, 15), c.n, 0.05,
                       c.direction == DeficitDirection::LowerIsWorse ? PowerTails::Lower
                                                                     : PowerTails::Upper);
        const double error = std::sqrt(exact * (1 - exact) / 200);
        EXPECT_NEAR(simulated.power, exact, 4 * error + 1e-9) << c.caseScore << ", n " << c.n;
    }
}

// With covariates the case population is the tests' at the covariates' values: a case whose
// expected scores are those of the controls with its covariate values is significant about α
// of the time, however far its covariates lie from the controls' means.
TEST(PowerSimulation, ConditionedDeficitTestHoldsItsLevel) {
    PowerSimulation s;
    s.test = SimulatedTest::BayesianDeficit;
    // Age explains much of the test: a case of age 85 is expected at 100 − 0.6 × 15 × 2 = 82.
    s.population = {1, {100, 65}, {15, 10}, {{1, -0.6}, {-0.6, 1}}, {82}, {85}};
    s.n = 30;
    s.iterations = 2000;
    const PowerCounts counts = *SimulatePower(PowerSimulator(s), 200, 2);
    EXPECT_EQ(counts.failed, 0);
    const double level = static_cast<double>(counts.significant) / 200;
    EXPECT_NEAR(level, 0.05, 4 * std::sqrt(0.05 * 0.95 / 200));
}

TEST(PowerSimulation, EstimateAndItsInterval) {
    const PowerEstimate e = EstimatePower({400, 100, 3});
    EXPECT_DOUBLE_EQ(e.power, 0.25);
    EXPECT_DOUBLE_EQ(e.standardError, std::sqrt(0.25 * 0.75 / 400));
    // The Wilson interval of 100 of 400, computed with mpmath at 30 digits.
    EXPECT_NEAR(e.lower, 0.210079014236474118, 1e-15);
    EXPECT_NEAR(e.upper, 0.294677132930674137, 1e-15);
    const PowerEstimate none = EstimatePower({50, 0, 0});
    EXPECT_EQ(none.lower, 0);
    EXPECT_GT(none.upper, 0.05);
    const PowerEstimate all = EstimatePower({50, 50, 0});
    EXPECT_EQ(all.upper, 1);
    EXPECT_LT(all.lower, 0.95);
}

TEST(PowerSimulation, RefusesWhatCannotBeSimulated) {
    struct Case {
        PowerSimulation simulation;
        std::string message;
    };
    std::vector<Case> cases;
    PowerSimulation s = Difference(SimulatedTest::BayesianStandardized, 2);
    cases.push_back({s, "This test needs a control sample of at least 3 (n = 2)."});
    s = Difference(SimulatedTest::BayesianStandardized, 3);
    s.prior = Prior::Calibrated;
    cases.push_back({s, "This test needs a control sample of at least 4 (n = 3)."});
    s = Difference(SimulatedTest::BayesianStandardized, 10);
    s.alpha = 1;
    cases.push_back({s, "The significance level alpha must lie between 0 and 1 (it is 1)."});
    s.alpha = 0.05;
    s.population.correlations = {{1, 1}, {1, 1}};
    cases.push_back({s,
                     "The population's correlation matrix is not positive definite: the "
                     "correlations of variable 2 with those before it cannot all hold at once."});
    s = Difference(SimulatedTest::BayesianStandardized, 10);
    s.iterations = 0;
    cases.push_back({s, "The number of iterations must lie between 1 and 100000."});
    s = Difference(SimulatedTest::BayesianStandardized, 10);
    s.seed = 0;
    cases.push_back({s, "The seed must be a whole number from 1 to 1000000000."});
    s = Deficit(70, 10, 100);
    s.population.tests = 2;
    cases.push_back({s, "The test for a deficit takes one test."});
    for (const Case& c : cases) {
        try {
            PowerSimulator simulator(c.simulation);
            ADD_FAILURE() << c.message;
        } catch (const AnalysisError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

}  // namespace
}  // namespace talvane
