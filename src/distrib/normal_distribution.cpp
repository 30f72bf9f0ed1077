#include "distrib/normal_distribution.h"

#include <cmath>

#include "distrib/gamma_functions.h"
#include "distrib/ln_exp.h"
#include "distrib/numeric_helpers.h"
#include "distrib/uniform_random.h"

namespace talvane {

namespace {
constexpr long double kTwoPi = 6.283185307179586477L;
}

tNormal_distribution::tNormal_distribution(long double mean, long double variance) {
    ParameterCount = 2;
    DescribeParameter(1, -Infinity31, Infinity31);
    DescribeParameter(2, 0.0L, Infinity31);
    lnGammaHalf_ = LnGamma(0.5L);
    SetParameters(mean, variance, 0.0L);
}

bool tNormal_distribution::SetParameters(long double p1, long double p2, long double p3) {
    const bool valid = tContinuous_distribution::SetParameters(p1, p2, p3);
    Mu = p1;
    SigmaSquared = p2;
    Sigma = std::sqrt(p2);
    LogDensityConstant = -(ln(p2) + ln(kTwoPi)) / 2.0L;
    RatioBound = std::sqrt(2.0L / exp(1.0L));
    return valid;
}

long double tNormal_distribution::Density(long double x) const {
    if (!InSupport(x))
        return 0.0L;
    const long double d = x - Mu;
    return exp(LogDensityConstant - d * d / (2.0L * SigmaSquared));
}

long double tNormal_distribution::Cdf(long double x) const {
    const long double z = (x - Mu) / Sigma;
    if (!InSupport(x))
        return tContinuous_distribution::Cdf(x);
    const long double h = IncompleteGamma(z * z * 0.5L, 0.5L, lnGammaHalf_);
    return z >= 0.0L ? 0.5L * h + 0.5L : 0.5L - 0.5L * h;
}

long double tNormal_distribution::Mean() const {
    return Mu;
}

long double tNormal_distribution::Variance() const {
    return SigmaSquared;
}

long double tNormal_distribution::Sample(RandomGenerator& generator) const {
    long double x;
    for (;;) {
        const long double u = generator.UniformRandom();
        const long double v = (2.0L * generator.UniformRandom() - 1.0L) * RatioBound;
        x = v / u;
        const long double s = x * x;
        if (s <= 2.0L * u * u + (6.0L - 8.0L * u))
            break;
        if (s >= 2.0L / u - 2.0L * u)
            continue;
        if (s > -4.0L * ln(u))
            continue;
        break;
    }
    return Sigma * x + Mu;
}

}  // namespace talvane
