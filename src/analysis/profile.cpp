/*
 * Measures how unusual a case's scores are taken together. ProfileAbnormality checks that n > p,
 * builds the case's z scores and the tests' correlation matrix, inverts it, and forms λ₀ = zᵀR⁻¹z
 * in extended precision. From λ₀ it derives the Hotelling, chi-square and F₀ statistics and their
 * tail probabilities in double precision. For the median estimator it calls
 * NonCentralityOfQuantile three times; that function brackets each root by doubling and then
 * solves it with TOMS 748. A failure there only empties the three estimates and fills
 * intervalNote, while every other failure raises AnalysisError.
 */
#include "analysis/profile.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/non_central_f.hpp>
#include <boost/math/tools/toms748_solve.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "analysis/boost_double.h"
#include "analysis/matrix_handling.h"
#include "analysis/posterior_simulation.h"
#include "distrib/float_faults.h"

namespace talvane {

namespace {

using FisherF = boost::math::fisher_f_distribution<double, BoostPolicy>;
using NonCentralF = boost::math::non_central_f_distribution<double, BoostPolicy>;
using ChiSquared = boost::math::chi_squared_distribution<double, BoostPolicy>;

// Doublings of the bracket's upper end before giving up.
constexpr int kMostBracketSteps = 60;
// Iteration cap passed to TOMS 748, which writes back the steps it used; reaching the cap is
// treated as non-convergence.
constexpr std::uintmax_t kMostSolverSteps = 100;

}  // namespace

std::string SingularProfileMessage(std::string_view names) {
    return "The correlation matrix of the tests " + std::string(names) +
           " is singular or too close to singular to invert in the control sample: leave out a "
           "test that the others determine.";
}

double NonCentralityOfQuantile(double f, double p, double d, double q) {
    const FlagsKept flags;
    try {
        // The distribution function at f falls as the non-centrality rises.
        const auto excess = [&](double l) {
            const double cdf = l == 0.0 ? boost::math::cdf(FisherF(p, d), f)
                                        : boost::math::cdf(NonCentralF(p, d, l), f);
            if (!std::isfinite(cdf))
                throw AnalysisError(ProfileIntervalMessage);
            return cdf - q;
        };
        const double atZero = excess(0.0);
        // The excess falls as l rises, so if it is already non-positive at 0, no positive
        // non-centrality can bring the distribution function up to q, and L is 0.
        if (atZero <= 0.0)
            return 0.0;
        // The bracket starts at [0, max(1, f·p)], and its upper end doubles until the excess stops
        // being positive; the old upper end becomes the new lower one, so the bracket always keeps
        // the sign change. For example, f = 2 and p = 3 start at high = 6, then try 12, 24 and so
        // on, for at most 60 doublings.
        double low = 0.0, high = std::max(1.0, f * p), excessLow = atZero;
        double excessHigh = excess(high);
        for (int steps = 0; excessHigh > 0.0; ++steps) {
            if (steps >= kMostBracketSteps)
                throw AnalysisError(ProfileIntervalMessage);
            low = high;
            excessLow = excessHigh;
            high *= 2.0;
            excessHigh = excess(high);
        }
        // A doubling can land exactly on the root, and TOMS 748 needs a bracket whose ends have
        // opposite signs, so that case returns at once.
        if (excessHigh == 0.0)
            return high;
        constexpr double kTolerance = 4.0 * std::numeric_limits<double>::epsilon();
        // Relative tolerance of four epsilons; the 1e-300 floor keeps the test meaningful when
        // both ends are at or near 0.
        const auto settled = [&](double a, double b) {
            return std::fabs(a - b) <= kTolerance * std::max({std::fabs(a), std::fabs(b), 1e-300});
        };
        std::uintmax_t steps = kMostSolverSteps;
        const std::pair<double, double> root = boost::math::tools::toms748_solve(
            excess, low, high, excessLow, excessHigh, settled, steps, BoostPolicy());
        if (steps >= kMostSolverSteps)
            throw AnalysisError(ProfileIntervalMessage);
        // The answer is the midpoint of the final bracket.
        const double l = root.first + (root.second - root.first) / 2.0;
        if (!std::isfinite(l))
            throw AnalysisError(ProfileIntervalMessage);
        return l;
    } catch (const AnalysisError&) {
        throw;
    } catch (const std::exception&) {
        // Boost's domain, overflow and evaluation errors.
        throw AnalysisError(ProfileIntervalMessage);
    }
}

ProfileResult ProfileAbnormality(const ControlSummary& controls,
                                 std::span<const std::size_t> tests,
                                 std::span<const double> scores) {
    const std::size_t p = tests.size();
    ProfileResult result;
    result.tests = static_cast<std::int32_t>(p);
    result.n = controls.n;
    // F(p, n − p) needs at least one denominator degree of freedom; for example, p = 3 needs n ≥
    // 4.
    if (controls.n <= result.tests)
        throw AnalysisError("A profile of " + std::to_string(p) +
                            " tests needs a control sample of at least " +
                            std::to_string(p + 1) + " (n = " + std::to_string(controls.n) + ").");

    // Clears the fault flags so that the check after the quadratic form sees only faults raised by
    // this arithmetic.
    ClearFloatingPointFaults();
    tMatrix r;
    std::vector<ExtendedReal> z(p);
    for (std::size_t i = 0; i < p; ++i) {
        const ControlVariable& v = controls.variables[tests[i]];
        z[i] = (static_cast<ExtendedReal>(scores[i]) - v.mean) / v.sd;
        result.z.push_back(static_cast<double>(z[i]));
        for (std::size_t j = 0; j < p; ++j)
            r(static_cast<int>(i) + 1, static_cast<int>(j) + 1) =
                controls.correlations[tests[i]][tests[j]];
    }
    // An empty result is treated as a singular matrix, and the message names the tests in their
    // given order.
    const std::optional<tMatrix> inverse = CompleteInverse(r, static_cast<int>(p));
    if (!inverse) {
        std::string names;
        for (std::size_t i = 0; i < p; ++i)
            names += (i == 0 ? "" : ", ") + controls.variables[tests[i]].name;
        throw AnalysisError(SingularProfileMessage(names));
    }
    // Row i of R⁻¹z is dotted with z[i], which gives zᵀR⁻¹z; this equals λ₀ because S is the
    // SD-scaled R.
    ExtendedReal distance = 0.0_ext;
    for (std::size_t i = 0; i < p; ++i) {
        ExtendedReal row = 0.0_ext;
        for (std::size_t j = 0; j < p; ++j)
            row = row + (*inverse)(static_cast<int>(i) + 1, static_cast<int>(j) + 1) * z[j];
        distance = distance + z[i] * row;
    }
    if (FloatingPointFaultRaised() || !std::isfinite(static_cast<double>(distance)))
        throw AnalysisError(TooExtremeMessage);
    // A distance below 0 is rounding's on a nearly singular matrix.
    result.distance = std::max(0.0, static_cast<double>(distance));

    const FlagsKept flags;
    const double n = controls.n;
    const double pp = static_cast<double>(p);
    const double lambda = result.distance;
    // For example, n = 20, p = 2 and λ₀ = 4 give T² = 80/21 ≈ 3.810, F ≈ 18·3.810/38 ≈ 1.805, χ² =
    // 80/19 ≈ 4.211, and F₀ = 1440/38 ≈ 37.89.
    result.hotellingT2 = n * lambda / (n + 1.0);
    result.hotellingF = (n - pp) * result.hotellingT2 / (pp * (n - 1.0));
    result.chiSquare = n * lambda / (n - 1.0);
    result.f0 = n * (n - pp) * lambda / ((n - 1.0) * pp);
    try {
        result.hotellingP =
            boost::math::cdf(boost::math::complement(FisherF(pp, n - pp), result.hotellingF));
        result.chiSquareP =
            boost::math::cdf(boost::math::complement(ChiSquared(pp), result.chiSquare));
    } catch (const std::exception&) {
        throw AnalysisError(TooExtremeMessage);
    }
    // Divides the population non-centrality nλ by n to get λ, then returns the χ²_p upper tail at
    // λ.
    const auto beyond = [&](double l) {
        return boost::math::cdf(boost::math::complement(ChiSquared(pp), l / n));
    };
    try {
        // Because the distribution function falls as L rises, l025 ≥ l50 ≥ l975, so beyond(l025)
        // gives the smallest proportion and becomes the lower limit.
        const double l50 = NonCentralityOfQuantile(result.f0, pp, n - pp, 0.5);
        const double l025 = NonCentralityOfQuantile(result.f0, pp, n - pp, 0.025);
        const double l975 = NonCentralityOfQuantile(result.f0, pp, n - pp, 0.975);
        result.median = {beyond(l50), l50 == 0.0};
        result.lower = {beyond(l025), l025 == 0.0};
        result.upper = {beyond(l975), l975 == 0.0};
    } catch (const AnalysisError& e) {
        result.median = result.lower = result.upper = {};
        result.intervalNote = e.what();
    }
    return result;
}

}  // namespace talvane
