#include "distrib/distribution.h"

#include <algorithm>
#include <cmath>

#include "distrib/argument_checks.h"
#include "distrib/float_faults.h"
#include "distrib/numeric_helpers.h"
#include "distrib/uniform_random.h"

namespace talvane {

namespace {
constexpr int kQuantileStepLimit = 1000;
}  // namespace

void tDistribution::DescribeParameter(int i, long double lowerBound, long double upperBound) {
    tDistribution_parameter& parameter = Parameters[i - 1];
    parameter.IsInteger = false;
    parameter.LowerBound = lowerBound;
    parameter.UpperBound = upperBound;
}

bool tDistribution::SetParameters(long double p1, long double p2, long double p3) {
    Parameters[0].Value = p1;
    Parameters[1].Value = p2;
    Parameters[2].Value = p3;
    bool valid = true;
    for (int i = 1; i <= ParameterCount && valid; ++i)
        valid = ValidateParameter(i);
    SupportLow = -Infinity31;
    SupportHigh = Infinity31;
    return valid;
}

bool tDistribution::ValidateParameter(int i) const {
    const tDistribution_parameter& p = Parameters[i - 1];
    if (p.IsInteger) {
        return CheckBound(check::UpperBoundOfInteger(i), p.Value, p.UpperBound) &&
               CheckArgument(!IsWholeNumber(p.Value), check::WholeNumberOf(i));
    }
    return CheckBound(check::LowerBoundOf(i), p.Value, p.LowerBound) &&
           CheckBound(check::LessThan1, p.Value, p.UpperBound);
}

bool tDistribution::InSupport(long double x) const {
    return std::islessequal(SupportLow, x) && std::islessequal(x, SupportHigh);
}

long double tDistribution::Density(long double) const {
    return 0.0L;
}

long double tDistribution::PointProbability(long double) const {
    return 0.0L;
}

long double tDistribution::Cdf(long double x) const {
    if (std::isless(x, SupportLow))
        return 0.0L;
    if (std::isnan(x) || x >= SupportHigh)
        return 1.0L;
    return IntervalProbability(SupportLow, x);
}

long double tDistribution::IntervalProbability(long double a, long double b) const {
    a = std::max(a, SupportLow);
    b = std::min(b, SupportHigh);
    long double e;
    if (b >= Infinity31) {
        e = (1.0L - Cdf(a)) + PointProbability(a);
    } else if (a <= -Infinity31) {
        e = Cdf(b);
    } else {
        const long double upper = Cdf(b);
        e = (upper - Cdf(a)) + PointProbability(a);
    }
    if (std::isnan(e) || e < 0.0L)
        return 0.0L;
    if (e > 1.0L)
        return 1.0L;
    return e;
}

bool tDistribution::HasMean() const {
    return true;
}

bool tDistribution::HasVariance() const {
    return true;
}

long double tDistribution::StandardDeviation() const {
    CheckArgument(!HasVariance(), check::NoVariance);
    const long double sd = std::sqrt(Variance());
    RaiseFloatingPointFaults();
    return sd;
}

long double tDistribution::Sample(RandomGenerator& generator) const {
    return Quantile(generator.UniformRandom());
}

long double tContinuous_distribution::Quantile(long double p) const {
    CheckBound(check::AtLeast1, p, 0.0L);
    if (NearlyEqual(0.0L, p))
        return SupportLow;
    CheckBound(check::AtMost, p, 1.0L);
    if (NearlyEqual(1.0L, p))
        return SupportHigh;

    long double lo = SupportLow;
    long double hi = SupportHigh;
    long double x = HasMean() ? Mean() : (lo + hi) / 2.0L;
    const long double step = HasVariance() ? 2.0L * StandardDeviation() : 8.0L;
    hi = std::min(hi, x + step);
    lo = std::max(lo, x - step);

    // Widen the bracket upward; downward only when the upward search left it untouched. Once
    // an end reaches the support's edge the bracket cannot grow: a probability not reached
    // there belongs to a quantile beyond the edge.
    while (Cdf(hi) < p) {
        if (hi >= SupportHigh)
            throw EConvergenceError(QuantileBeyondSupportMessage);
        lo = hi;
        hi = x + 8.0L * (hi - x);
        hi = std::min(hi, SupportHigh);
    }
    if (NearlyEqual(hi - lo, 2.0L * step)) {
        while (Cdf(lo) > p) {
            if (lo <= SupportLow)
                throw EConvergenceError(QuantileBeyondSupportMessage);
            hi = lo;
            lo = x + 8.0L * (lo - x);
            lo = std::max(lo, SupportLow);
        }
    }

    x = (lo + hi) / 2.0L;
    long double xOld;
    int steps = 0;
    do {
        // Bisection alone halves a bracket of at most 2^32 to the tolerance in under 80
        // steps; a search that goes on far beyond that will not settle.
        if (++steps > kQuantileStepLimit)
            throw EConvergenceError(QuantileNoConvergenceMessage);
        const long double diff = Cdf(x) - p;
        const long double d = Density(x);
        xOld = x;
        if (!(diff > 0.0L))
            lo = x;
        if (!(diff < 0.0L))
            hi = x;
        if ((hi - lo) * d > std::fabs(2.0L * diff)) {
            x = x - diff / d;
        } else {
            x = (lo + hi) / 2.0L;
        }
        RaiseFloatingPointFaults();
    } while (!(std::fabs(x - xOld) < Tolerance));
    return x;
}

}  // namespace talvane
