// The base rates of low scores in a battery: the exact forms against an independent 40-digit
// computation, the Monte Carlo against exact values it must agree with, and the refusals.

#include "analysis/low_scores.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis/posterior_simulation.h"

namespace talvane {
namespace {

// Each value from tools/low_scores_oracle.py K R C (40-digit mpmath: the binomial tail at r = 0,
// the integral over the common factor otherwise), to 20 significant digits; j = 0..k.
struct ExactCase {
    std::int32_t tests;
    double correlation;
    double cutoffZ;
    std::vector<double> atLeast;
};

const ExactCase kExactCases[] = {
    // Ten independent tests at the 5th percentile.
    {10, 0, -1.6448536269514722,
     {1.0, 0.40126306076162142842, 0.086138355899316564777, 0.011503557379296908374,
      0.0010284979378906290986, 0.000063689831445312823571, 2.7545826171875170301e-6,
      8.1983984375000597546e-8, 1.6050781250000134785e-9, 1.8652343750000177348e-11,
      9.7656250000001037125e-14}},
    // Ten tests correlated 0.3, at the 5th percentile.
    {10, 0.3, -1.6448536269514722,
     {1.0, 0.30719530704901291529, 0.11489486582935379444, 0.046432406722097296939,
      0.019164526858470775201, 0.007790776627556084142, 0.0030207289283129635298,
      0.0010758398586618585505, 0.0003329432736821999881, 0.000080800391320499555068,
      0.000011804461532143370223}},
    // Strongly correlated tests at one SD below the mean.
    {10, 0.7, -1,
     {1.0, 0.42915970933077679917, 0.30252685216142288498, 0.23003516985661145585,
      0.17912934381987341355, 0.13996058814384943635, 0.10819562328997932777,
      0.081514025825529743262, 0.0584912185144058768, 0.038116279108495005619,
      0.019423729263626570792}},
    // Three tests correlated 0.5 at the median: the orthant probabilities 3/4, 1/2, 1/4.
    {3, 0.5, 0, {1.0, 0.75, 0.5, 0.25}},
    // Twenty tests correlated 0.1 at the 1st percentile: rates down to 1e-18.
    {20, 0.1, -2.3263478740408408,
     {1.0, 0.1692418721493107392, 0.025886327987717733456, 0.0040657632525792824021,
      0.00066761699649113392968, 0.00011401782686855810384, 0.000020037188314377245194,
      3.5815163244551400364e-6, 6.4370801791490888012e-7, 1.1503874296604419747e-7,
      2.0214965648166588623e-8, 3.452470598552000696e-9, 5.659039379851380367e-10,
      8.7759229079353097353e-11, 1.2657904430602534003e-11, 1.661994901732051206e-12,
      1.9305808406720044958e-13, 1.9046255172694951473e-14, 1.496695330662648288e-15,
      8.3336694919879180269e-17, 2.4687185208509136689e-18}},
    // One test at the 10th percentile.
    {1, 0, -1.2815515655446004, {1.0, 0.10000000000000001175}},
};

TEST(LowScores, ExactRatesAgreeWithTheOracleToOnePartInABillion) {
    for (const ExactCase& c : kExactCases) {
        SCOPED_TRACE("k " + std::to_string(c.tests) + ", r " + std::to_string(c.correlation) +
                     ", c " + std::to_string(c.cutoffZ));
        const LowScoreRates rates = ExactLowScoreRates(c.tests, c.correlation, c.cutoffZ);
        EXPECT_EQ(rates.method,
                  c.correlation == 0 ? LowScoreMethod::Binomial : LowScoreMethod::EqualCorrelation);
        ASSERT_EQ(rates.atLeast.size(), c.atLeast.size());
        EXPECT_TRUE(rates.standardErrors.empty());
        for (std::size_t j = 0; j < c.atLeast.size(); ++j)
            EXPECT_NEAR(rates.atLeast[j], c.atLeast[j], 1e-9 * c.atLeast[j]) << "j " << j;
    }
}

TEST(LowScores, CutoffsFromAPercentileAndFromAScore) {
    // tools/low_scores_oracle.py --percentile 5 and 16.
    EXPECT_NEAR(CutoffZFromPercentile(5), -1.6448536269514727149, 1e-15);
    EXPECT_NEAR(CutoffZFromPercentile(16), -0.99445788320975316774, 1e-15);
    EXPECT_NEAR(CutoffZFromPercentile(50), 0, 1e-15);
    // "At or below 35" on T scores: 35.5 is the boundary.
    EXPECT_DOUBLE_EQ(CutoffZFromScore(35, 50, 10), -1.45);
    EXPECT_DOUBLE_EQ(CutoffZFromScore(7, 10, 3), -5.0 / 6.0);
    EXPECT_NEAR(LowScoreTailProportion(CutoffZFromPercentile(2.5)), 0.025, 1e-15);
}

TEST(LowScores, CountsScoresAtOrBelowTheCutoff) {
    EXPECT_EQ(CountLowScores({-2, -1.5, -1.4, 0, 3}, -1.5), 2);
    EXPECT_EQ(CountLowScores({}, 0), 0);
    double common = -1;
    EXPECT_TRUE(EqualCorrelations({{1, 0.3, 0.3}, {0.3, 1, 0.3}, {0.3, 0.3, 1}}, common));
    EXPECT_EQ(common, 0.3);
    EXPECT_FALSE(EqualCorrelations({{1, 0.3, 0.3}, {0.3, 1, 0.4}, {0.3, 0.4, 1}}, common));
    EXPECT_TRUE(EqualCorrelations({{1}}, common));
    EXPECT_EQ(common, 0);
}

LowScoreSimulation Equicorrelated(std::size_t k, double r, double cutoffZ, std::int64_t draws) {
    LowScoreSimulation s;
    s.correlations.assign(k, std::vector<double>(k, r));
    for (std::size_t i = 0; i < k; ++i)
        s.correlations[i][i] = 1;
    s.cutoffZ = cutoffZ;
    s.draws = draws;
    return s;
}

// The simulation of equal correlations agrees with the exact integral within its own error.
TEST(LowScores, SimulationAgreesWithTheExactFormWithinItsError) {
    const LowScoreSimulation s = Equicorrelated(10, 0.3, -1.6448536269514722, 200000);
    const std::optional<LowScoreRates> simulated = SimulateLowScores(s, 2);
    ASSERT_TRUE(simulated);
    EXPECT_EQ(simulated->method, LowScoreMethod::MonteCarlo);
    EXPECT_EQ(simulated->draws, 200000);
    const LowScoreRates exact = ExactLowScoreRates(10, 0.3, -1.6448536269514722);
    EXPECT_EQ(simulated->atLeast[0], 1);
    for (std::size_t j = 1; j <= 10; ++j) {
        const double se = std::sqrt(exact.atLeast[j] * (1 - exact.atLeast[j]) / 200000);
        EXPECT_NEAR(simulated->atLeast[j], exact.atLeast[j], 5 * se + 1e-12) << "j " << j;
        EXPECT_NEAR(simulated->standardErrors[j], se, 0.1 * se + 1e-9) << "j " << j;
    }
}

// Unequal correlations: three tests at the median, where the count of low scores has the
// orthant probability P3 = 1/8 + (asin ρ12 + asin ρ13 + asin ρ23)/(4π) of three, 1 − P3 of at
// least one, and (by the symmetry z → −z) 1/2 of at least two.
TEST(LowScores, SimulationOfUnequalCorrelationsMeetsTheOrthantProbabilities) {
    LowScoreSimulation s;
    s.correlations = {{1, 0.2, 0.5}, {0.2, 1, 0.7}, {0.5, 0.7, 1}};
    s.cutoffZ = 0;
    s.draws = 300000;
    const std::optional<LowScoreRates> rates = SimulateLowScores(s, 1);
    ASSERT_TRUE(rates);
    const double p3 = 0.125 + (std::asin(0.2) + std::asin(0.5) + std::asin(0.7)) / (4 * M_PI);
    const double expected[] = {1, 1 - p3, 0.5, p3};
    for (std::size_t j = 0; j < 4; ++j) {
        const double se = std::sqrt(expected[j] * (1 - expected[j]) / 300000);
        EXPECT_NEAR(rates->atLeast[j], expected[j], 5 * se) << "j " << j;
    }
}

// The counts are the same for any number of threads, a last block short of full included, and
// another seed draws others.
TEST(LowScores, SimulationIsTheSameForAnyNumberOfThreads) {
    LowScoreSimulation s = Equicorrelated(4, 0.4, -1, 25001);
    const std::optional<LowScoreRates> one = SimulateLowScores(s, 1);
    const std::optional<LowScoreRates> two = SimulateLowScores(s, 2);
    const std::optional<LowScoreRates> five = SimulateLowScores(s, 5);
    ASSERT_TRUE(one && two && five);
    EXPECT_EQ(one->atLeast, two->atLeast);
    EXPECT_EQ(one->atLeast, five->atLeast);
    s.seed = 2;
    const std::optional<LowScoreRates> other = SimulateLowScores(s, 2);
    ASSERT_TRUE(other);
    EXPECT_NE(one->atLeast, other->atLeast);
}

TEST(LowScores, StopBeforeTheEndGivesNothing) {
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(SimulateLowScores(Equicorrelated(3, 0.2, -1, 50000), 1, &stop));
}

TEST(LowScores, RefusesWhatCannotBeComputed) {
    const auto simulation = [](std::vector<std::vector<double>> r, std::int64_t draws = 1000,
                               std::uint32_t seed = 1) {
        return [r, draws, seed] {
            LowScoreSimulation s;
            s.correlations = r;
            s.cutoffZ = -1;
            s.draws = draws;
            s.seed = seed;
            SimulateLowScores(s, 1);
        };
    };
    const std::vector<std::vector<double>> fine = {{1, 0.5}, {0.5, 1}};
    const struct {
        const char* what;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"no test", [] { ExactLowScoreRates(0, 0, -1); }, "from 1 to 100 tests (it has 0)"},
        {"101 tests", [] { ExactLowScoreRates(101, 0, -1); }, "from 1 to 100 tests (it has 101)"},
        {"r of 1", [] { ExactLowScoreRates(5, 1, -1); }, "from 0 up to, not including, 1"},
        {"negative r", [] { ExactLowScoreRates(5, -0.1, -1); }, "from 0 up to, not including, 1"},
        {"infinite cutoff", [] { ExactLowScoreRates(5, 0.2, INFINITY); }, "finite z score"},
        {"percentile 0", [] { CutoffZFromPercentile(0); }, "between 0 and 100"},
        {"percentile 100", [] { CutoffZFromPercentile(100); }, "between 0 and 100"},
        {"scale SD 0", [] { CutoffZFromScore(35, 50, 0); }, "standard deviation must be greater"},
        {"not positive definite",
         simulation({{1, 0.9, 0.9}, {0.9, 1, -0.9}, {0.9, -0.9, 1}}),
         "not positive definite: the correlations of test 3"},
        {"not symmetric", simulation({{1, 0.5}, {0.4, 1}}), "must be symmetric"},
        {"diagonal not 1", simulation({{1, 0.5}, {0.5, 0.9}}), "1 on the diagonal"},
        {"correlation of 1", simulation({{1, 1}, {1, 1}}), "between -1 and 1"},
        {"not square", simulation({{1, 0.5}, {0.5}}), "must be square"},
        {"no draws", simulation(fine, 0), "draws must lie between 1 and 100000000"},
        {"too many draws", simulation(fine, 100000001), "draws must lie between 1 and"},
        {"seed 0", simulation(fine, 1000, 0), "seed must be a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "not refused";
        } catch (const AnalysisError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace talvane
