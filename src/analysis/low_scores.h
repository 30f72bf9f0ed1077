#pragma once
// How many low scores healthy people have on a battery of correlated tests: for each j from 0
// to k (the number of tests), the proportion of the population with at least j scores at or
// below the cutoff. The population is the norms' (no sample size: the base rates take the
// norms as the population); each test's score is standard normal, the tests jointly normal
// with the given correlations, and a score is low when its z in the poor direction is at or
// below the cutoff z (the same tail for every test).
//
// Exact where the correlations allow it:
//  - independent tests (every correlation 0): the binomial distribution with the cutoff's tail
//    probability p = Φ(c), P(at least j) = Σ_{i≥j} C(k,i) pⁱ (1−p)^(k−i);
//  - equal correlations r in (0, 1): each score is √r·F + √(1−r)·E with a common standard
//    normal factor F, so given F = f the low scores are binomial with q(f) = Φ((c − √r f)/√(1−r))
//    and P(at least j) = ∫ φ(f) P(Binomial(k, q(f)) ≥ j) df, integrated by adaptive
//    Gauss–Kronrod quadrature over the whole line to a relative 1e-12.
// Otherwise by Monte Carlo (SimulateLowScores): draws z = L u of the multivariate normal, L the
// Cholesky factor of the correlation matrix and u standard normals from the program's normal
// distribution, in blocks of LowScoreBlockDraws draws; block b draws from a generator of its
// own (LowScoreBlockGenerator(seed, b)), its draws in order and each draw's normals in the
// tests' order, so the counts are the same for any number of threads. Each proportion comes
// with its Monte Carlo standard error √(P(1 − P)/N).

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "distrib/uniform_random.h"

namespace talvane {

enum class LowScoreMethod { Binomial, EqualCorrelation, MonteCarlo };

struct LowScoreRates {
    LowScoreMethod method = LowScoreMethod::Binomial;
    // atLeast[j], j = 0..k: the proportion (0 to 1) with at least j low scores.
    std::vector<double> atLeast;
    // Monte Carlo only: each proportion's standard error; empty for the exact forms.
    std::vector<double> standardErrors;
    std::int64_t draws = 0;  // Monte Carlo only
};

inline constexpr std::int64_t LowScoreBlockDraws = 10000;
inline constexpr std::int64_t MostLowScoreDraws = 100000000;
inline constexpr std::int32_t MostLowScoreTests = 100;

// The cutoff z of a percentile P in (0, 100): Φ⁻¹(P/100).
double CutoffZFromPercentile(double percentile);
// The cutoff z of "at or below S" on a whole-number scale of mean M and SD s, with the
// half-point continuity correction: (S + 0.5 − M)/s.
double CutoffZFromScore(double score, double scaleMean, double scaleSd);
// Φ(c): the proportion of the population whose score on one test is low.
double LowScoreTailProportion(double cutoffZ);

// Whether every correlation between two different tests is the same (and so the exact forms
// apply when it lies in [0, 1)); the common value in `common`.
bool EqualCorrelations(const std::vector<std::vector<double>>& correlations, double& common);

// The exact base rates of k tests with a common correlation r in [0, 1): the binomial at
// r = 0, the integral over the common factor otherwise. Throws AnalysisError for k out of
// 1..MostLowScoreTests, r outside [0, 1) or a cutoff that is not finite.
LowScoreRates ExactLowScoreRates(std::int32_t tests, double correlation, double cutoffZ);

struct LowScoreSimulation {
    // k × k, symmetric, 1 on the diagonal, each test taken in its poor direction.
    std::vector<std::vector<double>> correlations;
    double cutoffZ = 0;
    std::int64_t draws = 1000000;
    std::uint32_t seed = 1;
};

// The generator of block `block` of a simulation with `seed`.
RandomGenerator LowScoreBlockGenerator(std::uint32_t seed, std::int64_t block);

// Checks the simulation (throws AnalysisError naming the fault: a matrix that is not a
// correlation matrix or not positive definite, draws out of 1..MostLowScoreDraws, a seed out of
// 1..MostPowerSeed) and draws it on `jobs` threads. Nothing when `stop` was raised before the
// end (RunEach's `stop` and `progress`, with progress counted in blocks).
std::optional<LowScoreRates> SimulateLowScores(const LowScoreSimulation& simulation, int jobs,
                                               const std::atomic<bool>* stop = nullptr,
                                               const std::function<void(std::int64_t)>& progress = {});

// The number of the case's scores at or below the cutoff, given its z scores in the poor
// direction.
std::int32_t CountLowScores(const std::vector<double>& caseZ, double cutoffZ);

}  // namespace talvane
