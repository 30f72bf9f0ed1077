#include "analysis/power_closed_form.h"

// Boost.Math in double only, as in deficit_tests.cpp: BOOST_MATH_PROMOTE_DOUBLE_POLICY=false
// is set for the whole analysis library, since the non-central t's internal calls use the
// default policy whatever the caller's.
#if !defined(BOOST_MATH_PROMOTE_DOUBLE_POLICY) || BOOST_MATH_PROMOTE_DOUBLE_POLICY
#error "Boost.Math must be used with BOOST_MATH_PROMOTE_DOUBLE_POLICY=false"
#endif

#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "analysis/boost_double.h"
#include "analysis/posterior_simulation.h"

namespace talvane {

namespace {

using StudentT = boost::math::students_t_distribution<double, BoostPolicy>;
using NonCentralT = boost::math::non_central_t_distribution<double, BoostPolicy>;
using Normal = boost::math::normal_distribution<double, BoostPolicy>;

// The gain in power from one more control, power(n + 1) − power(n), is scanned n by n below
// kGainsFallFrom: with few controls the t quantile moves so far from one n to the next that the
// gains can rise before they fall (up to n = 4 at α = .01, 11 at α = 1e-4, 24 at α = 1e-6).
// From there on they rise at most once (up to n = 64 at α = 1e-10, 92 at α = 1e-12) and then
// fall, about as 1/n², which the search relies on; the tests check it over a grid of effects,
// levels and tails.
constexpr std::int64_t kGainsFallFrom = 64;
constexpr std::int64_t kLargestN = std::numeric_limits<std::int32_t>::max();

// The shortest text that reads back as the value: "1.5", "0.05", "nan", "-inf".
std::string Shown(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string PowerNotEvaluableMessage(std::int32_t n) {
    return "The power for a control sample of " + std::to_string(n) +
           " cannot be computed: the non-central t distribution cannot be evaluated at these "
           "values.";
}

constexpr const char* kCeilingNotEvaluableMessage =
    "The power's limit cannot be computed: the normal distribution cannot be evaluated at these "
    "values.";

void CheckAlpha(double alpha) {
    if (!(alpha > 0.0 && alpha < 1.0))
        throw AnalysisError("The significance level alpha must lie between 0 and 1 (it is " +
                            Shown(alpha) + ").");
}

void CheckEffect(double d) {
    if (!std::isfinite(d))
        throw AnalysisError("The standardized effect must be a finite number (it is " + Shown(d) +
                            ").");
}

void CheckTails(PowerTails tails) {
    if (tails != PowerTails::Lower && tails != PowerTails::Upper && tails != PowerTails::Both)
        throw AnalysisError(
            "The tails of the test must be the lower, the upper or both (they are " +
            std::to_string(static_cast<std::int32_t>(tails)) + ").");
}

void CheckSampleSize(std::int32_t n) {
    if (n < 2)
        throw AnalysisError("The control sample must have at least 2 members (it has " +
                            std::to_string(n) + ").");
}

void CheckLeast(std::int32_t least) {
    if (least < 2)
        throw AnalysisError(
            "The smallest control sample to consider must have at least 2 members (it has " +
            std::to_string(least) + ").");
}

// TTestPower after its arguments are checked, the flags kept by the caller.
double Power(double d, std::int32_t n, double alpha, PowerTails tails) {
    const double df = static_cast<double>(n) - 1.0;
    const double nd = static_cast<double>(n);
    const double delta = d * std::sqrt(nd / (nd + 1.0));
    double power;
    try {
        const StudentT central(df);
        const NonCentralT shifted(df, delta);
        // The central t is symmetric: t_(1 − q) = −t_q exactly.
        switch (tails) {
            case PowerTails::Lower:
                power = boost::math::cdf(shifted, boost::math::quantile(central, alpha));
                break;
            case PowerTails::Upper:
                power = boost::math::cdf(
                    boost::math::complement(shifted, -boost::math::quantile(central, alpha)));
                break;
            case PowerTails::Both: {
                const double t = boost::math::quantile(central, alpha / 2.0);
                power = boost::math::cdf(shifted, t) +
                        boost::math::cdf(boost::math::complement(shifted, -t));
                break;
            }
            default:
                throw AnalysisError(PowerNotEvaluableMessage(n));
        }
    } catch (const AnalysisError&) {
        throw;
    } catch (const std::exception&) {
        // Boost's domain, overflow and evaluation errors.
        throw AnalysisError(PowerNotEvaluableMessage(n));
    }
    if (!std::isfinite(power))
        throw AnalysisError(PowerNotEvaluableMessage(n));
    // A tail far against the effect's direction is Boost's 1 − F with F near 1: correct to
    // about 1e-16 absolutely, not relatively, and it may come out a rounding error below 0.
    return std::clamp(power, 0.0, 1.0);
}

}  // namespace

double DeficitEffect(double caseScore, double mean, double sd) {
    return (caseScore - mean) / sd;
}

double DifferenceEffect(double caseX, double caseY, double meanX, double sdX, double meanY,
                        double sdY, double r) {
    const double variance = sdX * sdX + sdY * sdY - 2.0 * r * sdX * sdY;
    if (!(variance > 0.0) || !std::isfinite(variance))
        throw AnalysisError(
            "The standard deviation of the difference between the tests is not above 0: the "
            "correlation is too close to 1 for these standard deviations.");
    return (caseX - caseY - (meanX - meanY)) / std::sqrt(variance);
}

double TTestPower(double d, std::int32_t n, double alpha, PowerTails tails) {
    CheckEffect(d);
    CheckSampleSize(n);
    CheckAlpha(alpha);
    CheckTails(tails);
    const FlagsKept flags;
    return Power(d, n, alpha, tails);
}

double TTestPowerCeiling(double d, double alpha, PowerTails tails) {
    CheckEffect(d);
    CheckAlpha(alpha);
    CheckTails(tails);
    const FlagsKept flags;
    // t tends to the normal with mean d and variance 1, and t_q to z_q: the lower tail's power
    // to P(N(d, 1) ≤ z_α) = Φ(z_α − d), the upper's to P(N(d, 1) > z_(1−α)) = Φ(d − z_(1−α))
    // = Φ(z_α + d).
    const Normal normal(0.0, 1.0);
    double ceiling;
    try {
        switch (tails) {
            case PowerTails::Lower:
                ceiling = boost::math::cdf(normal, boost::math::quantile(normal, alpha) - d);
                break;
            case PowerTails::Upper:
                ceiling = boost::math::cdf(normal, boost::math::quantile(normal, alpha) + d);
                break;
            default: {
                const double z = boost::math::quantile(normal, alpha / 2.0);
                ceiling = boost::math::cdf(normal, z - d) + boost::math::cdf(normal, z + d);
                break;
            }
        }
    } catch (const std::exception&) {
        throw AnalysisError(kCeilingNotEvaluableMessage);
    }
    if (!std::isfinite(ceiling))
        throw AnalysisError(kCeilingNotEvaluableMessage);
    return ceiling;
}

std::optional<std::int32_t> SmallestNForPower(double d, double alpha, PowerTails tails,
                                              double target, std::int32_t least,
                                              std::int32_t most) {
    CheckEffect(d);
    CheckAlpha(alpha);
    CheckTails(tails);
    if (!(target > 0.0 && target < 1.0))
        throw AnalysisError("The target power must lie between 0 and 1 (it is " + Shown(target) +
                            ").");
    CheckLeast(least);
    if (most < least)
        return std::nullopt;
    const FlagsKept flags;
    // The power never falls with n for two tails or an effect in the tested tail's direction,
    // and never rises for an effect against it: the test with n + 1 controls is the most
    // powerful of the tests that do not depend on the scores' origin and unit (for two tails,
    // of those that are also unbiased), and against the tail the least powerful; the test that
    // leaves one of the n + 1 controls out is such a test, with the power for n. So once
    // `least` misses the target, the n that reach it, if any, all come after those that miss
    // it, and a search finds the first.
    const auto reaches = [&](std::int32_t n) { return Power(d, n, alpha, tails) >= target; };
    if (reaches(least))
        return least;
    // A target above the ceiling, or not reached by `most`, ends here.
    if (least == most || !reaches(most))
        return std::nullopt;
    // The power misses the target at `below` and reaches it at `above`: widen from `least`
    // by doubling steps (the answer is usually near), then halve.
    std::int32_t below = least;
    std::int32_t above = most;
    for (std::int64_t step = 1;; step *= 2) {
        const std::int64_t n = static_cast<std::int64_t>(below) + step;
        if (n >= above)
            break;
        if (reaches(static_cast<std::int32_t>(n))) {
            above = static_cast<std::int32_t>(n);
            break;
        }
        below = static_cast<std::int32_t>(n);
    }
    while (above - below > 1) {
        const std::int32_t middle = below + (above - below) / 2;
        if (reaches(middle))
            above = middle;
        else
            below = middle;
    }
    return above;
}

std::optional<std::int32_t> NWherePowerGainFallsBelow(double d, double alpha, PowerTails tails,
                                                      double step, std::int32_t least,
                                                      std::int32_t most) {
    CheckEffect(d);
    CheckAlpha(alpha);
    CheckTails(tails);
    if (!(step > 0.0))
        throw AnalysisError("The gain in power from one more control must be above 0 (it is " +
                            Shown(step) + ").");
    CheckLeast(least);
    if (most < least)
        return std::nullopt;
    const FlagsKept flags;
    const auto power = [&](std::int64_t n) {
        return Power(d, static_cast<std::int32_t>(n), alpha, tails);
    };
    // The gain at n needs the power at n + 1, which must be an int32 too.
    const std::int64_t last = std::min<std::int64_t>(most, kLargestN - 1);
    if (last < least)
        return std::nullopt;
    // n by n below kGainsFallFrom, where the gains may rise and fall in any order.
    std::int64_t n = least;
    double here = power(n);
    for (; n < kGainsFallFrom; ++n) {
        const double next = power(n + 1);
        if (next - here < step)
            return static_cast<std::int32_t>(n);
        if (n == last)
            return std::nullopt;
        here = next;
    }
    // From here on the gains rise at most once and then fall: after a gain of at least `step`,
    // once one is below `step` every later one is. The first such n, by doubling steps and
    // then halving, from the last n whose gain is known to be at least `step`.
    const auto falls = [&](std::int64_t m) { return power(m + 1) - power(m) < step; };
    if (n == least) {
        if (falls(n))
            return static_cast<std::int32_t>(n);
    } else {
        --n;
    }
    if (n == last || !falls(last))
        return std::nullopt;
    std::int64_t below = n;
    std::int64_t above = last;
    for (std::int64_t stride = 1;; stride *= 2) {
        const std::int64_t m = below + stride;
        if (m >= above)
            break;
        if (falls(m)) {
            above = m;
            break;
        }
        below = m;
    }
    while (above - below > 1) {
        const std::int64_t middle = below + (above - below) / 2;
        if (falls(middle))
            above = middle;
        else
            below = middle;
    }
    return static_cast<std::int32_t>(above);
}

}  // namespace talvane
