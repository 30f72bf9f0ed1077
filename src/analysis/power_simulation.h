#pragma once
// The power of the tests without a closed form, by simulating studies.
//
// Power is the probability, over the control sample of size n and the case's scores, that the
// test gives p < α. The control population is normal with the hypothesised means, SDs and
// correlations; the case is a random member of a "case population" with the hypothesised case
// scores for means and the control population's covariance (with covariates: the conditional
// covariance of the tests at the case's covariate values).
//
// Study i of a simulation draws from a generator of its own (StudyGenerator): first the case's
// scores, then the n controls in order, each as μ + Lz with L the Cholesky factor of the
// population covariance, z standard normals from the program's normal distribution, and the
// variables in their order (the tests, then the covariates); the case's scores are its means
// plus the case population's Cholesky factor times normals. Each score is rounded to a double,
// as a file would hold it. The study computes the sample statistics as the program computes
// them from raw scores (analysis/sample_statistics.h), runs the test exactly as the single
// analysis would (its draws from the program's fixed seeds, as for any analysis), and counts
// p < α. A study whose sample or test fails (a singular draw, the calibrated prior's bound on
// rejections) counts as not significant, and is counted as failed.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/analysis_types.h"
#include "analysis/deficit_tests.h"
#include "distrib/uniform_random.h"

namespace talvane {

enum class SimulatedTest : std::int32_t {
    BayesianDeficit = 1,         // one test; p one-tailed in the deficit's direction
    RevisedStandardized = 2,     // two tests; p two-tailed
    BayesianStandardized = 3,    // two tests; p two-tailed
    BayesianUnstandardized = 4,  // two tests; p two-tailed
};

// The hypothesised populations. Variables: the tests (1 or 2), then the covariates.
struct PowerPopulation {
    std::size_t tests = 2;
    std::vector<double> means;
    std::vector<double> sds;
    std::vector<std::vector<double>> correlations;  // symmetric, 1 on the diagonal
    std::vector<double> caseScores;                 // the case population's means, a test each
    std::vector<double> caseCovariates;             // the case's values, a covariate each
};

struct PowerSimulation {
    SimulatedTest test = SimulatedTest::BayesianStandardized;
    PowerPopulation population;
    std::int32_t n = 0;
    double alpha = 0.05;
    std::int32_t iterations = IterationCount;  // each test's draws
    Prior prior = Prior::Standard;
    DeficitDirection direction = DeficitDirection::LowerIsWorse;
    std::uint32_t seed = 1;
};

// The least seed, the default, and the most: seed S starts the generator's first component S
// × 2^20 steps from the program's start seeds, its second at the start seed.
inline constexpr std::uint32_t DefaultPowerSeed = 1;
inline constexpr std::uint32_t MostPowerSeed = 1000000000;
// Study i's generator is the seed's jumped ahead by i × 2^40 steps.
RandomGenerator StudyGenerator(std::uint32_t seed, std::int64_t study);

enum class StudyOutcome { NotSignificant, Significant, Failed };

// Checks the simulation's parameters once (AnalysisError, with a message for the user, when
// they cannot be simulated: n below the test's least, α outside (0, 1), a correlation matrix
// that is not positive definite) and prepares the populations' Cholesky factors.
class PowerSimulator {
  public:
    explicit PowerSimulator(PowerSimulation simulation);

    // Study `study`: its outcome, the same whenever and on whatever thread it is run.
    StudyOutcome RunStudy(std::int64_t study) const;

    const PowerSimulation& Simulation() const { return simulation_; }

  private:
    PowerSimulation simulation_;
    std::vector<std::vector<double>> populationFactor_;  // lower triangular, all variables
    std::vector<std::vector<double>> caseFactor_;        // lower triangular, the tests
    std::vector<double> caseMeans_;                      // the case population's, the tests
};

struct PowerCounts {
    std::int64_t studies = 0;
    std::int64_t significant = 0;
    std::int64_t failed = 0;
};

// Runs studies shard, shard + shards, shard + 2 shards, ... below `studies` on `jobs` threads
// (the calling thread among them) and counts their outcomes, which do not depend on the number
// of jobs or of shards. `progress`, when given, is called on the calling thread with the number
// of studies done so far. When `stop` becomes true the run ends early and gives nothing.
std::optional<PowerCounts> SimulatePower(const PowerSimulator& simulator, std::int64_t studies,
                                         int jobs, std::int64_t shard = 0,
                                         std::int64_t shards = 1,
                                         const std::atomic<bool>* stop = nullptr,
                                         const std::function<void(std::int64_t)>& progress = {});

// The proportion of significant studies, its Monte Carlo standard error √(p(1 − p)/N), and the
// Wilson score 95% interval.
struct PowerEstimate {
    double power = 0;
    double standardError = 0;
    double lower = 0;
    double upper = 0;
};
PowerEstimate EstimatePower(const PowerCounts& counts);

// The least n each test takes: 2 for the deficit test (m + 2 with m covariates), 3 for the
// difference tests (m + 3), 4 with the calibrated prior (m + 4).
std::int32_t LeastPowerSampleSize(SimulatedTest test, std::size_t covariates, Prior prior);

}  // namespace talvane
