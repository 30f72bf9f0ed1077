#pragma once
// One analysis from its seeds to its results: IterationCount draws of the control
// population's covariance matrix and means from their posterior given the control sample's
// summary statistics, and for each draw the probability that a control member's difference
// falls below the case's.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_types.h"
#include "distrib/gamma_distribution.h"
#include "distrib/normal_distribution.h"
#include "extended/extended_real.h"

namespace talvane {

// An analysis that cannot be completed, with a message for the user.
class AnalysisError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* SingularCovarianceMessage =
    "The control sample's covariance matrix, or one drawn from it, is singular or too close "
    "to singular to invert. "
    "Check the standard deviations and the correlation.";
inline constexpr const char* ExtremeStatisticMessage =
    "The case's difference is too extreme to evaluate: a simulated statistic fell outside "
    "\u00b165536.";

// The standard deviation on test `test` ("X" or "Y") squared and times n - 1 leaves the
// range of a double.
std::string SdTooLargeMessage(std::string_view test);
// The case's z score on test `test` leaves the range of a double.
std::string CaseTooFarMessage(std::string_view test);
inline constexpr const char* CalibratedPriorSampleMessage =
    "The calibrated prior needs a control sample of at least 4.";
inline constexpr const char* CalibratedPriorRejectionMessage =
    "The calibrated prior rejected a million drawn covariance matrices in a row: the "
    "correlation is too close to 1 or -1 for it.";
// How many drawn covariance matrices in a row the calibrated prior may reject.
inline constexpr long CalibratedPriorMostRejections = 1000000;
// Any other floating-point fault of an analysis, in plain words.
inline constexpr const char* TooExtremeMessage =
    "The values are too extreme to analyse: a calculation went beyond the range of the "
    "arithmetic.";

// What a caller may want besides the results.
struct AnalysisTrace {
    bool keepDraws = false;          // in: keep the per-draw probabilities in draw order
    std::vector<double> draws;       // out, when keepDraws: in draw order
    bool keepStatistics = false;     // in: keep the per-draw statistics in draw order
    std::vector<double> statistics;  // out, when keepStatistics: Φ of each gives its draw
    ExtendedReal drawSum = 0;         // out: U, the sum of the draws
    std::int32_t seed1After = 0;     // out: the generator's seeds after the last draw
    std::int32_t seed2After = 0;
};

// Makes a generator at the start seeds, creates the two chi-square distributions (n and n - 1
// degrees of freedom) and the standard normal, runs the simulation, and summarises it. Each
// call stands alone: nothing is shared with other calls, on this thread or another.
// Raises AnalysisError, with a message for the user, when the covariance cannot be inverted,
// a simulated statistic is too extreme, or the values are too extreme for the arithmetic
// (naming the input to blame where a check before the simulation can tell it). n is at
// least 3.
//
// `threads` is how many threads the analysis may use: 1 runs it on the calling thread alone;
// 0 (the default) uses as many as this process has CPUs, up to four. The draws are drawn in
// order on the calling thread and finished on the others; every result, every draw and the
// draw sum are the same bits whatever the number of threads, and so is the error of a failed
// analysis: the one the first failing draw raises.
//
// Under the calibrated prior (n at least 4, or AnalysisError) the covariance draws take
// chi-squares with n - 2 and n - 3 degrees of freedom and the scatter matrix times
// (n - 2)/(n - 1); after a, b and c, the drawn covariance's correlation ρ is taken as a double
// and a uniform u drawn, and the draw is kept when u² ≤ 1 - ρ², else a, b and c are drawn
// again. The means, the statistic and the summary are as under the standard prior.
AnalysisResult RunAnalysis(const AnalysisInputs& inputs, std::int32_t n, TestKind kind,
                           AnalysisTrace* trace = nullptr, int threads = 0,
                           Prior prior = Prior::Standard);

// The same analysis for the control population at the case's covariate values
// (analysis/covariates.h): `inputs` holds the conditioned means, standard deviations and
// correlation (ConditionedControls) with the case's scores, n is n − m (effectiveN), and the
// drawn means' covariance is the drawn covariance divided by `precision` (1/h) instead of by
// n. Every variate is drawn as RunAnalysis draws it, in the same order; only the arithmetic
// around them differs. RunAnalysis(inputs, n, ...) is RunConditionedAnalysis(inputs, n, n, ...).
AnalysisResult RunConditionedAnalysis(const AnalysisInputs& inputs, std::int32_t n,
                                      ExtendedReal precision, TestKind kind,
                                      AnalysisTrace* trace = nullptr, int threads = 0,
                                      Prior prior = Prior::Standard);

// A function of RunConditionedAnalysis's form: what the command line and the batch's rows
// call for an analysis, so that a test can put a quicker stand-in in its place.
using AnalysisFunction = AnalysisResult (*)(const AnalysisInputs& inputs, std::int32_t n,
                                            ExtendedReal precision, TestKind kind,
                                            AnalysisTrace* trace, int threads, Prior prior);

// The two-tailed p value of that analysis alone, from its first `iterations` draws (1 to
// IterationCount; with IterationCount the analysis's own p, bit for bit), on the calling
// thread: for power studies, which run many analyses and need nothing else of them. Raises
// AnalysisError as the analysis does.
ExtendedReal ConditionedAnalysisPValue(const AnalysisInputs& inputs, std::int32_t n,
                                       ExtendedReal precision, TestKind kind, Prior prior,
                                       std::int32_t iterations);

// The simulation loop on one thread, checking the floating-point flags after every draw:
// fills `draws` (one value per iteration, in draw order) and returns their sum, accumulated
// in draw order in extended precision. When `statistics` is not empty it receives each
// draw's statistic, the value whose normal distribution function is the draw. Five variates per
// iteration, always in this order, from `generator`: chi-square with n, chi-square with n - 1,
// three standard normals. Under the calibrated prior `chiN` and `chiNMinus1` have n - 2 and
// n - 3 degrees of freedom, and a uniform follows the first three variates as RunAnalysis
// describes.
ExtendedReal RunPosteriorSimulation(const AnalysisInputs& inputs, std::int32_t n, TestKind kind,
                                   const ChiSquareDistribution& chiN,
                                   const ChiSquareDistribution& chiNMinus1,
                                   const NormalDistribution& normal, RandomGenerator& generator,
                                   std::span<double> draws, std::span<double> statistics = {},
                                   Prior prior = Prior::Standard);

}  // namespace talvane
