#pragma once
// The case against the controls on one test: is the case's score a deficit?
//
// Two tests of the same question. The frequentist one is the t test for a single case, with
// intervals for the case's standing from the non-central t distribution, in double precision
// and with no random numbers. The Bayesian one draws the control population's mean and
// standard deviation IterationCount times from their posterior given the control sample, in
// extended precision from the program's generator at its start seeds, so it gives the same
// bits on every run.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_types.h"
#include "extended/extended_real.h"

namespace talvane {

// Which scores are the poor ones on a test: low ones (most tests) or high ones (times,
// errors).
enum class DeficitDirection : std::int32_t {
    LowerIsWorse = 1,
    HigherIsWorse = 2,
};

// One test's control statistics and the case's score on it.
struct SingleTestInputs {
    double Mean = 0;
    double Sd = 0;
    double Case = 0;
};

// Test X's or test Y's part of an analysis's inputs.
SingleTestInputs TestXInputs(const AnalysisInputs& inputs);
SingleTestInputs TestYInputs(const AnalysisInputs& inputs);

struct FrequentistDeficitResult {
    double T = 0;  // (x* − x̄) / (s √((n + 1)/n))
    std::int32_t DegreesOfFreedom = 0;
    double POneTailed = 0;  // in the deficit's direction
    double PTwoTailed = 0;
    // 100 P(t_{n−1} < T): the percentage of the control population below the case, whichever
    // the deficit's direction, with its 95% interval.
    double PercentBelow = 0;
    double PercentBelowLower = 0;
    double PercentBelowUpper = 0;
    // Z-CC = (x* − x̄) / s, with its 95% interval.
    double ZCc = 0;
    double ZCcLower = 0;
    double ZCcUpper = 0;
    // Empty when the intervals were computed. Otherwise why they could not be (the non-central
    // t distribution cannot be evaluated so far out), and the four interval fields are 0 and
    // mean nothing; t and the p values stand.
    std::string IntervalNote;
};

// The t test for a single case on one test with n − 1 degrees of freedom; the intervals come
// from the non-central t distribution (the non-centralities δ at which the distribution
// function at Z-CC √n is 0.975 and 0.025, divided by √n). `test` names the test in messages
// ("X" or "Y"). n is at least 3 and Sd greater than 0, as the input reader ensures. Raises
// AnalysisError when a value leaves the arithmetic's range; intervals that cannot be solved
// are left out with their reason in IntervalNote.
FrequentistDeficitResult FrequentistDeficitTest(const SingleTestInputs& inputs, std::int32_t n,
                                                DeficitDirection direction,
                                                std::string_view test);

// The same test for the control population at the case's covariate values
// (analysis/covariates.h): `inputs` holds the conditioned mean and standard deviation, n is
// n − m (n − m − 1 degrees of freedom) and `precision` 1/h: t = (x* − mean)/(s √(1 + h)), and
// the intervals' non-centralities are solved at Z √(1/h) and divided by √(1/h). With precision
// n it is the test above.
FrequentistDeficitResult FrequentistDeficitTest(const SingleTestInputs& inputs, std::int32_t n,
                                                double precision, DeficitDirection direction,
                                                std::string_view test);

struct BayesianDeficitResult {
    double ZCc = 0;  // (x* − x̄) / s from the sample statistics, in extended precision
    // 100 × the mean of the draws' probabilities: the estimated percentage of the control
    // population below the case, whichever the deficit's direction.
    ExtendedReal PercentBelow = 0;
    // The mean of the draws when lower is worse, 1 − the mean when higher is worse.
    ExtendedReal POneTailed = 0;
    // The draws of ranks 2500 and 97500 (two-sided) and 5000 and 95000 (one-sided), in
    // ascending order, times 100.
    double PercentBelowLower = 0;
    double PercentBelowUpper = 0;
    double PercentBelowLowerOneSided = 0;
    double PercentBelowUpperOneSided = 0;
    // The draws' statistics (z*) of the same ranks.
    double ZCcLower = 0;
    double ZCcUpper = 0;
    double ZCcLowerOneSided = 0;
    double ZCcUpperOneSided = 0;
};

// What a caller may want besides the results of a Bayesian deficit test.
struct DeficitTrace {
    bool keepDraws = false;          // in: keep the draws and their statistics in draw order
    std::vector<double> draws;       // out, when keepDraws: each draw's probability Φ(z*)
    std::vector<double> statistics;  // out, when keepDraws: each draw's z*
    ExtendedReal drawSum = 0;         // out: the sum of the draws, in draw order
    std::int32_t seed1After = 0;     // out: the generator's seeds after the last draw
    std::int32_t seed2After = 0;
};

// The Bayesian test for a deficit on one test: IterationCount iterations from a generator at
// the start seeds, each drawing ψ from the chi-square distribution with n − 1 degrees of
// freedom and then z from the standard normal, in that order; σ² = (n − 1)s²/ψ,
// μ = x̄ + σ z / √n, z* = (x* − μ)/σ (rounded to a double) and the draw Φ(z*) (rounded to a
// double). Each call stands alone. `test` names the test in messages ("X" or "Y"). Raises
// AnalysisError when the standard deviation or the case's z score leaves the range of a
// double, a drawn z* lies beyond ±65536, or any other value leaves the arithmetic's range.
BayesianDeficitResult BayesianDeficitTest(const SingleTestInputs& inputs, std::int32_t n,
                                          DeficitDirection direction, std::string_view test,
                                          DeficitTrace* trace = nullptr);

// The same test for the control population at the case's covariate values: `inputs` holds the
// conditioned mean and standard deviation, n is n − m (ψ from the chi-square with n − m − 1
// degrees of freedom), and μ = mean + σ z √h with `precision` 1/h. The same variates in the
// same order; with precision n it is the test above, bit for bit.
BayesianDeficitResult BayesianDeficitTest(const SingleTestInputs& inputs, std::int32_t n,
                                          ExtendedReal precision, DeficitDirection direction,
                                          std::string_view test, DeficitTrace* trace = nullptr);

// The one-tailed p value of that test alone, from its first `iterations` draws (1 to
// IterationCount; with IterationCount the test's own POneTailed, bit for bit): for power
// studies, which run many tests and need nothing else of them. Raises AnalysisError as the
// test does.
ExtendedReal BayesianDeficitPValue(const SingleTestInputs& inputs, std::int32_t n,
                                   ExtendedReal precision, DeficitDirection direction,
                                   std::string_view test, std::int32_t iterations);

// A drawn z* of the Bayesian deficit test on test `test` beyond ±65536.
std::string DeficitExtremeStatisticMessage(std::string_view test);
// The non-central t distribution could not be evaluated, or its non-centrality not solved,
// for the interval of `subject` ("the case's score on Test X", "the case's difference").
std::string NonCentralIntervalMessage(std::string_view subject);

// The computations the frequentist difference tests share with the deficit test. All in
// double precision; each leaves the floating-point exception flags as it found them.
namespace frequentist {

// The t test for a single case on one score: the case's score, the controls' mean and
// standard deviation and their number n. `tooFarMessage` is raised when the case's distance
// from the mean in standard deviations leaves the range of a double; `subject` names the
// score in the interval's message.
struct SingleCaseT {
    double Z = 0;  // (score − mean) / sd
    double T = 0;  // Z / √((n + 1)/n)
    std::int32_t DegreesOfFreedom = 0;
    double PBelow = 0;  // P(t_{n−1} < T)
    double PAbove = 0;  // P(t_{n−1} > T)
    double ZLower = 0;  // δ_L / √n, δ_U / √n
    double ZUpper = 0;
    // Empty when ZLower and ZUpper were solved; otherwise NonCentralIntervalMessage(subject),
    // and both are 0.
    std::string IntervalNote;
};
SingleCaseT CompareWithControls(double score, double mean, double sd, std::int32_t n,
                                std::string_view tooFarMessage, std::string_view subject);
// The same with the controls' mean known to `precision` (1/h) instead of n: t = Z/√(1 + h),
// and Z's interval from the non-central t at Z √(1/h), with n − 1 degrees of freedom.
SingleCaseT CompareWithControls(double score, double mean, double sd, std::int32_t n,
                                double precision, std::string_view tooFarMessage,
                                std::string_view subject);

// P(t_ν > t) for Student's t with ν degrees of freedom. Raises AnalysisError with
// TooExtremeMessage when it cannot be evaluated.
double StudentTUpperTail(double t, double degreesOfFreedom);

// 100 Φ(z).
double PercentOfNormalBelow(double z);

// The non-centrality δ at which the non-central t distribution function with ν degrees of
// freedom at c equals `probability`: bracketed from c outward, then solved by TOMS 748 to a
// relative width of four double epsilons (or an absolute one of four epsilons near 0).
// Raises AnalysisError with NonCentralIntervalMessage(subject) when the root cannot be
// bracketed, the solver does not settle, or the distribution cannot be evaluated.
double NonCentralityForProbability(double c, double degreesOfFreedom, double probability,
                                   std::string_view subject);

}  // namespace frequentist

}  // namespace talvane
