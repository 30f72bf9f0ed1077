/*
 * Implements a normal distribution with mean Mu and variance SigmaSquared. The constructor
 * declares the two parameters, caches ln Γ(1/2) and calls SetParameters, which derives Sigma, the
 * log-density constant and the sampling bound that Density, Cdf and Sample then read.
 */
#include "distrib/normal_distribution.h"

#include <cmath>

#include "distrib/gamma_functions.h"
#include "distrib/ln_exp.h"
#include "distrib/numeric_helpers.h"
#include "distrib/uniform_random.h"
#include "extended/extended_real.h"

namespace talvane {

namespace {
constexpr ExtendedReal kTwoPi = ExtendedConstant(6.283185307179586477L, 0xc90fdaa22168c235, 0x4001);
}

NormalDistribution::NormalDistribution(ExtendedReal mean, ExtendedReal variance) {
    ParameterCount = 2;
    DescribeParameter(1, -Infinity31, Infinity31);
    DescribeParameter(2, 0.0_ext, Infinity31);
    lnGammaHalf_ = LnGamma(0.5_ext);
    SetParameters(mean, variance, 0.0_ext);
}

bool NormalDistribution::SetParameters(ExtendedReal p1, ExtendedReal p2, ExtendedReal p3) {
    const bool valid = ContinuousDistribution::SetParameters(p1, p2, p3);
    Mu = p1;
    SigmaSquared = p2;
    Sigma = Sqrt(p2);
    // Holds -ln(2π·variance)/2, so Density only adds the quadratic term inside one exp call.
    LogDensityConstant = -(ln(p2) + ln(kTwoPi)) / 2.0_ext;
    RatioBound = Sqrt(2.0_ext / exp(1.0_ext));
    return valid;
}

ExtendedReal NormalDistribution::Density(ExtendedReal x) const {
    if (!InSupport(x))
        return 0.0_ext;
    const ExtendedReal d = x - Mu;
    // With variance 1 and x = Mu this gives exp(-ln(2π)/2) ≈ 0.3989.
    return exp(LogDensityConstant - d * d / (2.0_ext * SigmaSquared));
}

ExtendedReal NormalDistribution::Cdf(ExtendedReal x) const {
    const ExtendedReal z = (x - Mu) / Sigma;
    if (!InSupport(x))
        return ContinuousDistribution::Cdf(x);
    const ExtendedReal h = IncompleteGamma(z * z * 0.5_ext, 0.5_ext, lnGammaHalf_);
    // The sign of z folds h around one half: z >= 0 gives (1+h)/2 and z < 0 gives (1-h)/2.
    return z >= 0.0_ext ? 0.5_ext * h + 0.5_ext : 0.5_ext - 0.5_ext * h;
}

ExtendedReal NormalDistribution::Mean() const {
    return Mu;
}

ExtendedReal NormalDistribution::Variance() const {
    return SigmaSquared;
}

ExtendedReal NormalDistribution::Sample(RandomGenerator& generator) const {
    ExtendedReal x;
    for (;;) {
        const ExtendedReal u = generator.UniformRandom();
        // v is uniform on [-√(2/e), √(2/e)], about ±0.8578, for ratio-of-uniforms sampling.
        const ExtendedReal v = (2.0_ext * generator.UniformRandom() - 1.0_ext) * RatioBound;
        x = v / u;
        const ExtendedReal s = x * x;
        // This cheap bound accepts without calling ln, and the next test rejects cheaply; only the
        // remaining cases reach the exact test x² ≤ -4 ln u.
        if (s <= 2.0_ext * u * u + (6.0_ext - 8.0_ext * u))
            break;
        if (s >= 2.0_ext / u - 2.0_ext * u)
            continue;
        if (s > -4.0_ext * ln(u))
            continue;
        break;
    }
    return Sigma * x + Mu;
}

}  // namespace talvane
