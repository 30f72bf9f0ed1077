/*
 * Gives the generic versions of the distribution operations. SetParameters stores the values and
 * validates each parameter through CheckBound and CheckArgument. Only after every parameter passes
 * does it reset the support to ±Infinity31, ready for the concrete class to narrow. Cdf and
 * IntervalProbability are each defined through the other, so a concrete class must override at
 * least one of them, or the two calls recurse. Quantile brackets the root around the mean and then
 * refines it with safeguarded Newton steps, using only Cdf and Density.
 */
#include "distrib/distribution.h"

#include <algorithm>
#include <cmath>

#include "distrib/argument_checks.h"
#include "distrib/float_faults.h"
#include "distrib/numeric_helpers.h"
#include "distrib/uniform_random.h"
#include "extended/extended_real.h"

namespace talvane {

namespace {
constexpr int kQuantileStepLimit = 1000;
}  // namespace

void Distribution::DescribeParameter(int i, ExtendedReal lowerBound, ExtendedReal upperBound) {
    DistributionParameter& parameter = Parameters[i - 1];
    parameter.IsInteger = false;
    parameter.LowerBound = lowerBound;
    parameter.UpperBound = upperBound;
}

bool Distribution::SetParameters(ExtendedReal p1, ExtendedReal p2, ExtendedReal p3) {
    Parameters[0].Value = p1;
    Parameters[1].Value = p2;
    Parameters[2].Value = p3;
    bool valid = true;
    // A failed check raises rather than returning false, so the support below is reset only once
    // every parameter has passed.
    for (int i = 1; i <= ParameterCount && valid; ++i)
        valid = ValidateParameter(i);
    SupportLow = -Infinity31;
    SupportHigh = Infinity31;
    return valid;
}

bool Distribution::ValidateParameter(int i) const {
    const DistributionParameter& p = Parameters[i - 1];
    if (p.IsInteger) {
        // An integer parameter is checked only against its upper bound and for being whole; its
        // lower bound is not consulted.
        return CheckBound(check::UpperBoundOfInteger(i), p.Value, p.UpperBound) &&
               CheckArgument(!IsWholeNumber(p.Value), check::WholeNumberOf(i));
    }
    // For parameter 1 the first code is 1301, which fails when bound >= value but lets NaN
    // through. The second check, code 1303, fails on NaN.
    return CheckBound(check::LowerBoundOf(i), p.Value, p.LowerBound) &&
           CheckBound(check::LessThan1, p.Value, p.UpperBound);
}

bool Distribution::InSupport(ExtendedReal x) const {
    // The comparisons are quiet, so a NaN x is outside the support.
    return IsLessEqual(SupportLow, x) && IsLessEqual(x, SupportHigh);
}

ExtendedReal Distribution::Density(ExtendedReal) const {
    return 0.0_ext;
}

ExtendedReal Distribution::PointProbability(ExtendedReal) const {
    return 0.0_ext;
}

ExtendedReal Distribution::Cdf(ExtendedReal x) const {
    if (IsLess(x, SupportLow))
        return 0.0_ext;
    // A NaN x gives 1.
    if (IsNan(x) || x >= SupportHigh)
        return 1.0_ext;
    return IntervalProbability(SupportLow, x);
}

ExtendedReal Distribution::IntervalProbability(ExtendedReal a, ExtendedReal b) const {
    a = std::max(a, SupportLow);
    b = std::min(b, SupportHigh);
    ExtendedReal e;
    // Since Cdf(a) already counts the mass at a, adding PointProbability(a) makes the interval
    // closed at a.
    if (b >= Infinity31) {
        e = (1.0_ext - Cdf(a)) + PointProbability(a);
    } else if (a <= -Infinity31) {
        e = Cdf(b);
    } else {
        const ExtendedReal upper = Cdf(b);
        e = (upper - Cdf(a)) + PointProbability(a);
    }
    // Rounding may push the difference of two Cdf values slightly outside [0, 1], so it is
    // clamped; NaN gives 0.
    if (IsNan(e) || e < 0.0_ext)
        return 0.0_ext;
    if (e > 1.0_ext)
        return 1.0_ext;
    return e;
}

bool Distribution::HasMean() const {
    return true;
}

bool Distribution::HasVariance() const {
    return true;
}

ExtendedReal Distribution::StandardDeviation() const {
    // This raises before Variance is called for a distribution without one.
    CheckArgument(!HasVariance(), check::NoVariance);
    const ExtendedReal sd = Sqrt(Variance());
    RaiseFloatingPointFaults();
    return sd;
}

ExtendedReal Distribution::Sample(RandomGenerator& generator) const {
    return Quantile(generator.UniformRandom());
}

ExtendedReal ContinuousDistribution::Quantile(ExtendedReal p) const {
    // A p below 0 raises here; a NaN p passes this check but fails the one at 1.
    CheckBound(check::AtLeast1, p, 0.0_ext);
    if (NearlyEqual(0.0_ext, p))
        return SupportLow;
    CheckBound(check::AtMost, p, 1.0_ext);
    if (NearlyEqual(1.0_ext, p))
        return SupportHigh;

    ExtendedReal lo = SupportLow;
    ExtendedReal hi = SupportHigh;
    // The search starts at the mean, or at the support's midpoint when there is no mean. The
    // bracket is then x ± step, clipped to the support.
    ExtendedReal x = HasMean() ? Mean() : (lo + hi) / 2.0_ext;
    const ExtendedReal step = HasVariance() ? 2.0_ext * StandardDeviation() : 8.0_ext;
    hi = std::min(hi, x + step);
    lo = std::max(lo, x - step);

    // Widen the bracket upward; downward only when the upward search left it untouched. Once
    // an end reaches the support's edge the bracket cannot grow: a probability not reached
    // there belongs to a quantile beyond the edge.
    while (Cdf(hi) < p) {
        if (hi >= SupportHigh)
            throw ConvergenceError(QuantileBeyondSupportMessage);
        lo = hi;
        // Each widening moves the end eight times farther from x: with step 2, hi goes x+2, x+16,
        // x+128.
        hi = x + 8.0_ext * (hi - x);
        hi = std::min(hi, SupportHigh);
    }
    // A bracket still 2·step wide means the upward loop never ran and no clipping occurred.
    if (NearlyEqual(hi - lo, 2.0_ext * step)) {
        while (Cdf(lo) > p) {
            if (lo <= SupportLow)
                throw ConvergenceError(QuantileBeyondSupportMessage);
            hi = lo;
            lo = x + 8.0_ext * (lo - x);
            lo = std::max(lo, SupportLow);
        }
    }

    x = (lo + hi) / 2.0_ext;
    ExtendedReal xOld;
    int steps = 0;
    do {
        // Bisection alone halves a bracket of at most 2^32 to the tolerance in under 80
        // steps; a search that goes on far beyond that will not settle.
        if (++steps > kQuantileStepLimit)
            throw ConvergenceError(QuantileNoConvergenceMessage);
        const ExtendedReal diff = Cdf(x) - p;
        const ExtendedReal d = Density(x);
        xOld = x;
        // When diff is exactly 0, both branches run, and the bracket shrinks to the single point
        // x.
        if (!(diff > 0.0_ext))
            lo = x;
        if (!(diff < 0.0_ext))
            hi = x;
        // The Newton step is taken only when |diff/d| is under half the bracket's width, so x
        // stays inside it. Otherwise the bracket is bisected.
        if ((hi - lo) * d > Fabs(2.0_ext * diff)) {
            x = x - diff / d;
        } else {
            x = (lo + hi) / 2.0_ext;
        }
        RaiseFloatingPointFaults();
    } while (!(Fabs(x - xOld) < Tolerance));
    return x;
}

}  // namespace talvane
