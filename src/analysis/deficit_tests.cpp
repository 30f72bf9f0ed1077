/*
 * Runs the single-case deficit tests: a frequentist one on Student's t, and a Bayesian one that
 * simulates the control population. CompareWithControls standardises the score, forms t from it,
 * and takes both tails from Boost's t distribution. It inverts the non-central t through
 * NonCentralityForProbability to get 95% limits on the standard score. FrequentistDeficitTest then
 * picks the tail by the deficit's direction and turns those limits into percentiles.
 * RunDeficitDraws draws a standard deviation and a mean, and records the case's normal percentile
 * and standard score under them. BayesianDeficitTest averages 100000 such draws and takes their
 * limits; BayesianDeficitPValue does the same with a chosen count and per-thread buffers. The
 * overloads without a precision pass n.
 */
#include "analysis/deficit_tests.h"

// Boost.Math computes in double here and never in long double: the explicit policy below asks
// for that, and BOOST_MATH_PROMOTE_DOUBLE_POLICY=false (set for the whole analysis library in
// its CMakeLists.txt) makes the default policy say the same, since some of Boost's internal
// calls (the non-central t's Poisson weights, the incomplete beta's binomial sums) use the
// default policy whatever the caller's. A long double path would bring in the C library's
// long double logarithm, exponential, power and sine, which the programs must not use.
#if !defined(BOOST_MATH_PROMOTE_DOUBLE_POLICY) || BOOST_MATH_PROMOTE_DOUBLE_POLICY
#error "Boost.Math must be used with BOOST_MATH_PROMOTE_DOUBLE_POLICY=false"
#endif

#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/tools/toms748_solve.hpp>

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <exception>
#include <limits>
#include <span>

#include "analysis/boost_double.h"
#include "analysis/kept_per_thread.h"
#include "analysis/posterior_simulation.h"
#include "analysis/summarize_draws.h"
#include "distrib/argument_checks.h"
#include "distrib/float_faults.h"
#include "distrib/gamma_distribution.h"
#include "distrib/normal_distribution.h"
#include "distrib/uniform_random.h"
#include "extended/extended_real.h"

namespace talvane {

namespace {

using StudentT = boost::math::students_t_distribution<double, BoostPolicy>;
using NonCentralT = boost::math::non_central_t_distribution<double, BoostPolicy>;
using Normal = boost::math::normal_distribution<double, BoostPolicy>;

// Expansions of the bracket around the root before giving up: the step doubles each time, so
// this reaches far beyond any non-centrality the distribution can be evaluated at.
constexpr int kMostBracketSteps = 60;
// TOMS 748 needs a handful of evaluations near a root; more means it is not converging.
constexpr std::uintmax_t kMostSolverSteps = 100;

}  // namespace

namespace frequentist {

double StudentTUpperTail(double t, double degreesOfFreedom) {
    const FlagsKept flags;
    try {
        // The complement gives the upper tail directly, rather than as 1 − cdf, which would lose
        // accuracy far out in the tail. Any exception from Boost becomes the too-extreme message.
        return boost::math::cdf(boost::math::complement(StudentT(degreesOfFreedom), t));
    } catch (const std::exception&) {
        throw AnalysisError(TooExtremeMessage);
    }
}

double PercentOfNormalBelow(double z) {
    const FlagsKept flags;
    // Returns a percentage: z = 0 gives 50. The guard discards whatever flags Boost raises.
    return 100.0 * boost::math::cdf(Normal(0.0, 1.0), z);
}

// Finds the non-centrality δ at which the non-central t's distribution function at c equals
// `probability`. Because that function falls as δ rises, a bracket is valid once the excess is ≥ 0
// at low and ≤ 0 at high.
double NonCentralityForProbability(double c, double degreesOfFreedom, double probability,
                                   std::string_view subject) {
    const FlagsKept flags;
    try {
        // The distribution function falls as δ rises.
        const auto excess = [&](double delta) {
            const double f = boost::math::cdf(NonCentralT(degreesOfFreedom, delta), c);
            if (!std::isfinite(f))
                throw AnalysisError(NonCentralIntervalMessage(subject));
            return f - probability;
        };
        // The non-central t's spread at c, roughly: the first step of the bracket.
        double step = std::sqrt(1.0 + c * c / (2.0 * degreesOfFreedom));
        double low = c - step;
        double high = c + step;
        double excessLow = excess(low);
        double excessHigh = excess(high);
        int steps = 0;
        while (excessLow < 0.0 || excessHigh > 0.0) {
            // The step doubles each time, so it can overflow; an infinite step ends the search
            // instead of producing an infinite bound.
            if (++steps > kMostBracketSteps || !std::isfinite(step))
                throw AnalysisError(NonCentralIntervalMessage(subject));
            step *= 2.0;
            // A negative excess at low means the root lies below low: the old low becomes high,
            // keeping its known excess, and low moves further down. The other branch mirrors this
            // upward.
            if (excessLow < 0.0) {
                high = low;
                excessHigh = excessLow;
                low = c - step;
                excessLow = excess(low);
            } else {
                low = high;
                excessLow = excessHigh;
                high = c + step;
                excessHigh = excess(high);
            }
        }
        // An exact hit on a bound is returned as it is, since TOMS 748 needs a sign change across
        // its bracket.
        if (excessLow == 0.0)
            return low;
        if (excessHigh == 0.0)
            return high;
        constexpr double kTolerance = 4.0 * std::numeric_limits<double>::epsilon();
        const auto settled = [&](double a, double b) {
            // The tolerance is relative for large values and absolute (4 ε) when both bounds lie
            // within 1 of zero.
            return std::fabs(a - b) <= kTolerance * std::max({std::fabs(a), std::fabs(b), 1.0});
        };
        std::uintmax_t solverSteps = kMostSolverSteps;
        const std::pair<double, double> root = boost::math::tools::toms748_solve(
            excess, low, high, excessLow, excessHigh, settled, solverSteps, BoostPolicy());
        // On return, solverSteps holds the number of evaluations used, so reaching the cap counts
        // as failing to converge.
        if (solverSteps >= kMostSolverSteps)
            throw AnalysisError(NonCentralIntervalMessage(subject));
        // The root is the midpoint of the final bracket.
        const double delta = root.first + (root.second - root.first) / 2.0;
        if (!std::isfinite(delta))
            throw AnalysisError(NonCentralIntervalMessage(subject));
        return delta;
    } catch (const AnalysisError&) {
        // AnalysisError, such as the one thrown by excess, passes through unchanged; only Boost's
        // own exceptions are translated below.
        throw;
    } catch (const std::exception&) {
        // Boost's domain, overflow and evaluation errors.
        throw AnalysisError(NonCentralIntervalMessage(subject));
    }
}

SingleCaseT CompareWithControls(double score, double mean, double sd, std::int32_t n,
                                std::string_view tooFarMessage, std::string_view subject) {
    // A precision of n is the test without covariates.
    return CompareWithControls(score, mean, sd, n, static_cast<double>(n), tooFarMessage,
                               subject);
}

SingleCaseT CompareWithControls(double score, double mean, double sd, std::int32_t n,
                                double precision, std::string_view tooFarMessage,
                                std::string_view subject) {
    const FlagsKept flags;
    SingleCaseT r;
    // `precision` is n, or 1/h at the case's covariate values: t's denominator is √(1 + h),
    // the interval's non-centrality Z/√h.
    const double df = static_cast<double>(n - 1);
    r.DegreesOfFreedom = n - 1;
    r.Z = (score - mean) / sd;
    if (!std::isfinite(r.Z))
        throw AnalysisError(std::string(tooFarMessage));
    // T = Z / √(1 + 1/precision); for example, Z = −2 and n = 20 give −2 / √1.05 ≈ −1.95.
    r.T = r.Z / std::sqrt((precision + 1.0) / precision);
    try {
        // Each tail is computed directly, so neither loses accuracy by subtraction from 1.
        r.PBelow = boost::math::cdf(StudentT(df), r.T);
        r.PAbove = boost::math::cdf(boost::math::complement(StudentT(df), r.T));
    } catch (const std::exception&) {
        throw AnalysisError(std::string(tooFarMessage));
    }
    const double rootPrecision = std::sqrt(precision);
    // For example, Z = −2 and precision 20 give c ≈ −8.94. The limits are divided by √precision
    // again to return to the Z scale.
    const double c = r.Z * rootPrecision;
    if (!std::isfinite(c))
        throw AnalysisError(std::string(tooFarMessage));
    // The distribution function at c is 0.975 at the lower δ and 0.025 at the upper. Beyond
    // where it can be evaluated the interval is left out; t and its p values stand.
    try {
        // The lower δ goes with 0.975 because the distribution function falls as δ rises, so a
        // larger probability means a smaller δ.
        r.ZLower = NonCentralityForProbability(c, df, 0.975, subject) / rootPrecision;
        r.ZUpper = NonCentralityForProbability(c, df, 0.025, subject) / rootPrecision;
    } catch (const AnalysisError& e) {
        // If either limit fails, both are zeroed and the message is kept as a note; the test
        // itself still succeeds.
        r.ZLower = r.ZUpper = 0;
        r.IntervalNote = e.what();
    }
    return r;
}

}  // namespace frequentist

SingleTestInputs TestXInputs(const AnalysisInputs& inputs) {
    return {inputs.MeanX, inputs.SdX, inputs.CaseX};
}

SingleTestInputs TestYInputs(const AnalysisInputs& inputs) {
    return {inputs.MeanY, inputs.SdY, inputs.CaseY};
}

std::string DeficitExtremeStatisticMessage(std::string_view test) {
    return "The case's score on Test " + std::string(test) +
           " is too extreme to evaluate: a simulated statistic fell outside \u00b165536.";
}

std::string NonCentralIntervalMessage(std::string_view subject) {
    return "The 95% interval for " + std::string(subject) +
           " cannot be computed: the non-central t distribution cannot be evaluated at these "
           "values.";
}

FrequentistDeficitResult FrequentistDeficitTest(const SingleTestInputs& in, std::int32_t n,
                                                DeficitDirection direction,
                                                std::string_view test) {
    return FrequentistDeficitTest(in, n, static_cast<double>(n), direction, test);
}

FrequentistDeficitResult FrequentistDeficitTest(const SingleTestInputs& in, std::int32_t n,
                                                double precision, DeficitDirection direction,
                                                std::string_view test) {
    const frequentist::SingleCaseT t = frequentist::CompareWithControls(
        in.Case, in.Mean, in.Sd, n, precision, CaseTooFarMessage(test),
        "the case's score on Test " + std::string(test));
    FrequentistDeficitResult r;
    r.T = t.T;
    r.DegreesOfFreedom = t.DegreesOfFreedom;
    r.POneTailed = direction == DeficitDirection::LowerIsWorse ? t.PBelow : t.PAbove;
    // The two-tailed p is twice the smaller tail; for example, a PBelow of 0.03 gives 0.06.
    r.PTwoTailed = 2.0 * std::min(t.PBelow, t.PAbove);
    r.PercentBelow = 100.0 * t.PBelow;
    r.ZCc = t.Z;
    r.IntervalNote = t.IntervalNote;
    // When the interval was left out, the limits and their percentiles keep their defaults.
    if (r.IntervalNote.empty()) {
        r.ZCcLower = t.ZLower;
        r.ZCcUpper = t.ZUpper;
        r.PercentBelowLower = frequentist::PercentOfNormalBelow(t.ZLower);
        r.PercentBelowUpper = frequentist::PercentOfNormalBelow(t.ZUpper);
    }
    return r;
}

namespace {

// The draw times 100, as the difference tests' limits are made.
double Percent(double draw) {
    // The multiplication happens in extended precision and is rounded to double once.
    return static_cast<double>(static_cast<ExtendedReal>(draw) * 100.0_ext);
}

// The simulation with the floating-point flags checked after every draw; a fault leaves as
// FloatingPointError.
void RunDeficitDraws(const SingleTestInputs& in, std::int32_t n, ExtendedReal precision,
                     std::string_view test, std::span<double> draws,
                     std::span<double> statistics, ExtendedReal& sum,
                     RandomGenerator& generator) {
    // Each draw takes σ² = scatter/ψ with ψ ~ χ²(n − 1), then μ = mean + σ z /√precision. The
    // chi-square sample is drawn before the normal one in every draw, so reordering these calls
    // changes every draw the generator yields.
    const ChiSquareDistribution chiNMinus1(static_cast<ExtendedReal>(n - 1));
    const NormalDistribution normal(0.0_ext, 1.0_ext);
    const ExtendedReal sd = in.Sd;
    const ExtendedReal scatter = sd * sd * static_cast<ExtendedReal>(n - 1);
    const ExtendedReal rootPrecision = Sqrt(precision);
    const ExtendedReal caseScore = in.Case;
    // This checks the setup's arithmetic before the first draw.
    RaiseFloatingPointFaults();
    sum = 0.0_ext;
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const ExtendedReal psi = chiNMinus1.Sample(generator);
        const ExtendedReal z = normal.Sample(generator);
        const ExtendedReal sigma = Sqrt(scatter / psi);
        const ExtendedReal mu = in.Mean + sigma * z / rootPrecision;
        const double zStar = static_cast<double>((caseScore - mu) / sigma);
        // The check comes before zStar is stored or passed to Cdf, so a faulty statistic is never
        // recorded.
        RaiseFloatingPointFaults();
        statistics[i] = zStar;
        double p;
        try {
            p = static_cast<double>(normal.Cdf(zStar));
        } catch (const ArgumentError&) {
            // An argument the normal's Cdf refuses is reported as an extreme statistic on this
            // test.
            throw AnalysisError(DeficitExtremeStatisticMessage(test));
        }
        // The sum is accumulated in extended precision, in draw order.
        sum = sum + p;
        draws[i] = p;
    }
    RaiseFloatingPointFaults();
}

}  // namespace

BayesianDeficitResult BayesianDeficitTest(const SingleTestInputs& in, std::int32_t n,
                                          DeficitDirection direction, std::string_view test,
                                          DeficitTrace* trace) {
    return BayesianDeficitTest(in, n, static_cast<ExtendedReal>(n), direction, test, trace);
}

BayesianDeficitResult BayesianDeficitTest(const SingleTestInputs& in, std::int32_t n,
                                          ExtendedReal precision, DeficitDirection direction,
                                          std::string_view test, DeficitTrace* trace) {
    BayesianDeficitResult r;
    const ExtendedReal sd = in.Sd;
    // The same scatter that RunDeficitDraws forms is checked for overflow here, so it never enters
    // the simulation.
    if (!std::isfinite(static_cast<double>(sd * sd * static_cast<ExtendedReal>(n - 1))))
        throw AnalysisError(SdTooLargeMessage(test));
    r.ZCc = static_cast<double>((static_cast<ExtendedReal>(in.Case) - in.Mean) / sd);
    if (!std::isfinite(r.ZCc))
        throw AnalysisError(CaseTooFarMessage(test));

    // Both buffers hold IterationCount values, one per draw.
    std::vector<double> draws(IterationCount);
    std::vector<double> statistics(IterationCount);
    RandomGenerator generator;
    ExtendedReal sum = 0.0_ext;
    ClearFloatingPointFaults();
    try {
        RunDeficitDraws(in, n, precision, test, draws, statistics, sum, generator);
    } catch (const FloatingPointError&) {
        throw AnalysisError(TooExtremeMessage);
    }
    // The trace is optional. It receives the sum and the generator's state after the draws, and
    // copies the draws only when keepDraws is set.
    if (trace) {
        trace->drawSum = sum;
        trace->seed1After = generator.Seed1();
        trace->seed2After = generator.Seed2();
        if (trace->keepDraws) {
            trace->draws = draws;
            trace->statistics = statistics;
        }
    }

    // The mean percentile over the draws: for example, a sum of 3000 gives a mean of 0.03 and a
    // PercentBelow of 3.
    const ExtendedReal mean = sum / static_cast<ExtendedReal>(IterationCount);
    r.PercentBelow = mean * 100.0_ext;
    r.POneTailed = direction == DeficitDirection::LowerIsWorse ? mean : 1.0_ext - mean;
    // The four values come back in the order two-sided lower, one-sided lower, one-sided upper,
    // two-sided upper, as the assignments below use them.
    const std::array<double, 4> p = SelectLimitRanks(draws);
    r.PercentBelowLower = Percent(p[0]);
    r.PercentBelowLowerOneSided = Percent(p[1]);
    r.PercentBelowUpperOneSided = Percent(p[2]);
    r.PercentBelowUpper = Percent(p[3]);
    const std::array<double, 4> z = SelectLimitRanks(statistics);
    r.ZCcLower = z[0];
    r.ZCcLowerOneSided = z[1];
    r.ZCcUpperOneSided = z[2];
    r.ZCcUpper = z[3];
    return r;
}

ExtendedReal BayesianDeficitPValue(const SingleTestInputs& in, std::int32_t n,
                                   ExtendedReal precision, DeficitDirection direction,
                                   std::string_view test, std::int32_t iterations) {
    // Allowed counts run from 1 to IterationCount (100000).
    if (iterations < 1 || iterations > IterationCount)
        throw AnalysisError("The number of iterations must lie between 1 and " +
                            std::to_string(IterationCount) + ".");
    const ExtendedReal sd = in.Sd;
    if (!std::isfinite(static_cast<double>(sd * sd * static_cast<ExtendedReal>(n - 1))))
        throw AnalysisError(SdTooLargeMessage(test));
    if (!std::isfinite(static_cast<double>((static_cast<ExtendedReal>(in.Case) - in.Mean) / sd)))
        throw AnalysisError(CaseTooFarMessage(test));
    // The draws of the power studies on this thread, kept from one to the next.
    TALVANE_KEPT_PER_THREAD std::vector<double> draws, statistics;
    // Resizing to the requested count is enough, because RunDeficitDraws overwrites every element
    // of both buffers.
    draws.resize(static_cast<std::size_t>(iterations));
    statistics.resize(static_cast<std::size_t>(iterations));
    RandomGenerator generator;
    ExtendedReal sum = 0.0_ext;
    ClearFloatingPointFaults();
    try {
        RunDeficitDraws(in, n, precision, test, draws, statistics, sum, generator);
    } catch (const FloatingPointError&) {
        throw AnalysisError(TooExtremeMessage);
    }
    // The divisor is the requested count, not IterationCount.
    const ExtendedReal mean = sum / static_cast<ExtendedReal>(iterations);
    return direction == DeficitDirection::LowerIsWorse ? mean : 1.0_ext - mean;
}

}  // namespace talvane
