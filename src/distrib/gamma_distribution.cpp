/*
 * The gamma distribution keeps its shape and rate and the values derived from them. SetParameters
 * fills the log-density constant, LnGamma(shape) and the two sampler constants. Density, Cdf and
 * Sample read those fields, so SetParameters must have run before any of them. The chi-square
 * distribution reuses all of this with shape ν/2 and rate 1/2, and also records ν.
 */
#include "distrib/gamma_distribution.h"

#include <cmath>

#include "distrib/gamma_functions.h"
#include "distrib/ln_exp.h"
#include "distrib/numeric_helpers.h"
#include "distrib/uniform_random.h"
#include "extended/extended_real.h"

namespace talvane {

namespace {
// 1/3 as the extended value nearest to it.
constexpr ExtendedReal kOneThird = ExtendedConstant(0xa.aaaaaaaaaaaaaabp-5L, 0xaaaaaaaaaaaaaaab, 0x3ffd);
constexpr ExtendedReal kApproximationShape = 500.0_ext;
}  // namespace

// Only the records of the two parameters are described, each with the range 0 to Infinity31; no
// value is set here.
GammaDistribution::GammaDistribution(RecordsOnly) {
    ParameterCount = 2;
    DescribeParameter(1, 0.0_ext, Infinity31);
    DescribeParameter(2, 0.0_ext, Infinity31);
}

GammaDistribution::GammaDistribution(ExtendedReal shape, ExtendedReal rate)
    : GammaDistribution(RecordsOnly{}) {
    SetParameters(shape, rate, 0.0_ext);
}

bool GammaDistribution::SetParameters(ExtendedReal p1, ExtendedReal p2, ExtendedReal p3) {
    // The fields below are filled whatever the base call reports; its flag is only passed back.
    const bool valid = ContinuousDistribution::SetParameters(p1, p2, p3);
    Shape = p1;
    Rate = p2;
    lnGammaShape_ = LnGamma(p1);
    LogDensityConstant = p1 * ln(p2) - lnGammaShape_;
    SupportLow = 0.0_ext;
    SupportHigh = Infinity31;
    const ExtendedReal a = p1;
    // For a = 1 both sampler constants keep their earlier values, since Sample then uses
    // inversion. For example, a = 5 gives s = 3, SamplerC1 = -2·sqrt(e²/16) = -e/2 ≈ -1.359 and
    // SamplerC2 = 4·sqrt(16e⁻⁴) = 16/e² ≈ 2.165.
    if (a > 1.0_ext) {
        const ExtendedReal s = Sqrt(2.0_ext * a - 1.0_ext);
        SamplerC1 = (1.0_ext - s) * Sqrt(exp((a - 1.0_ext) * (ln(a - s) - ln(a - 1.0_ext)) + s - 1.0_ext));
        SamplerC2 = (1.0_ext + s) * Sqrt(exp((a - 1.0_ext) * (ln(a + s) - ln(a - 1.0_ext)) - s - 1.0_ext));
    } else if (a < 1.0_ext) {
        // For example, a = 0.5 gives SamplerC1 = (e + 0.5)/e ≈ 1.184 and SamplerC2 = 2.
        const ExtendedReal e = exp(1.0_ext);
        SamplerC1 = (e + a) / e;
        SamplerC2 = 1.0_ext / a;
    }
    return valid;
}

bool GammaDistribution::InSupport(ExtendedReal x) const {
    if (Shape >= 1.0_ext)
        return ContinuousDistribution::InSupport(x);
    return IsLess(0.0_ext, x) && IsLessEqual(x, SupportHigh);
}

ExtendedReal GammaDistribution::Density(ExtendedReal x) const {
    if (InSupport(x) && x > 0.0_ext) {
        return exp((Shape - 1.0_ext) * ln(x) + LogDensityConstant - Rate * x);
    }
    // At x = 0 with shape near 1 the density is its limit, the rate. Any other x outside the first
    // case, including 0 for other shapes, gives 0.
    if (NearlyEqual(1.0_ext, Shape) && x == 0.0_ext)
        return Rate;
    return 0.0_ext;
}

ExtendedReal GammaDistribution::Cdf(ExtendedReal x) const {
    if (x <= 0.0_ext)
        return 0.0_ext;
    if (x > Infinity31)
        return 1.0_ext;
    // The Wilson–Hilferty form has z² = 9a·c², and P(1/2, z²/2) = h = 2Φ(|z|) - 1. The sign of c
    // then picks Φ(|z|) or Φ(-|z|).
    if (Shape > kApproximationShape) {
        const ExtendedReal c = RealPower(Rate * x / Shape, kOneThird) - 1.0_ext + 1.0_ext / (9.0_ext * Shape);
        const ExtendedReal h = IncompleteGamma(4.5_ext * Shape * (c * c), 0.5_ext);
        return c >= 0.0_ext ? (1.0_ext + h) / 2.0_ext : (1.0_ext - h) / 2.0_ext;
    }
    // The held LnGamma(Shape) is passed on, so the result equals IncompleteGamma(λx, a) without
    // recomputing it.
    return IncompleteGamma(Rate * x, Shape, lnGammaShape_);
}

ExtendedReal GammaDistribution::Mean() const {
    return Shape / Rate;
}

ExtendedReal GammaDistribution::Variance() const {
    return Shape / (Rate * Rate);
}

// Ratio of uniforms over g(y), the density shifted so that its mode lies at y = 0 and scaled
// to 1 there. The quadratic tests decide most trials without a logarithm; the exact test is
// u² <= g(y). Returns the accepted y + a - 1.
ExtendedReal GammaDistribution::SampleAboveOne(ExtendedReal a, RandomGenerator& generator) const {
    // Each trial draws two uniforms, and the loop repeats until one trial is accepted.
    for (;;) {
        const ExtendedReal u = generator.UniformRandom();
        const ExtendedReal v = generator.UniformRandom() * (SamplerC2 - SamplerC1) + SamplerC1;
        const ExtendedReal y = v / u;
        const ExtendedReal w = y + a - 1.0_ext;
        const ExtendedReal q = y * y;
        const ExtendedReal t = -2.0_ext * (u * u) + 8.0_ext * u - 6.0_ext;
        if (y >= 0.0_ext) {
            // Squeeze tests: these quadratic bounds on ln u accept or reject most trials before
            // any logarithm is taken.
            if (-q * (y + w) >= t * (w * w))
                return y + a - 1.0_ext;
            if (-u * q <= (2.0_ext * (u * u) - 2.0_ext) * w)
                continue;
        } else {
            if (-q >= t * w)
                return y + a - 1.0_ext;
            if (-u * q <= (2.0_ext * (u * u) - 2.0_ext) * (a - 1.0_ext))
                continue;
        }
        // A candidate y + a - 1 that is not positive is rejected; this also keeps the argument of
        // the next ln positive.
        if (w <= 0.0_ext)
            continue;
        // This is the exact test u² <= g(y), with g(y) = (1 + y/(a-1))^(a-1)·e^(-y), taken in
        // logarithms.
        if (2.0_ext * ln(u) + y > (a - 1.0_ext) * ln(1.0_ext + y / (a - 1.0_ext)))
            continue;
        return y + a - 1.0_ext;
    }
}

ExtendedReal GammaDistribution::Sample(RandomGenerator& generator) const {
    const ExtendedReal a = Shape;
    ExtendedReal x;
    if (a == 1.0_ext) {
        // With shape 1 the distribution is exponential, and -ln U is a unit-rate draw.
        x = -ln(generator.UniformRandom());
    } else if (a > 1.0_ext) {
        x = SampleAboveOne(a, generator);
    } else {
        for (;;) {
            const ExtendedReal u1 = generator.UniformRandom();
            // p lies in [0, (e + a)/e). p > 1 takes the tail branch, x = -ln((C1 - p)/a), accepted
            // with probability x^(a-1). Otherwise x = p^(1/a), accepted when u2 <= e^(-x).
            const ExtendedReal p = SamplerC1 * u1;
            const ExtendedReal u2 = generator.UniformRandom();
            if (p > 1.0_ext) {
                x = -ln((SamplerC1 - p) * SamplerC2);
                if (u2 <= RealPower(x, a - 1.0_ext))
                    break;
            } else {
                x = RealPower(p, SamplerC2);
                if (ln(u2) <= -x)
                    break;
            }
        }
    }
    // Every branch above draws at rate 1; dividing by the rate scales the draw.
    return x / Rate;
}

ChiSquareDistribution::ChiSquareDistribution(ExtendedReal degreesOfFreedom)
    : GammaDistribution(RecordsOnly{}) {
    // For example, ν = 4 gives shape 2 and rate 0.5.
    SetParameters(degreesOfFreedom / 2.0_ext, 0.5_ext, 0.0_ext);
}

bool ChiSquareDistribution::SetParameters(ExtendedReal p1, ExtendedReal p2, ExtendedReal p3) {
    const bool valid = GammaDistribution::SetParameters(p1, p2, p3);
    // Deriving ν from p1 keeps DegreesOfFreedom in step when SetParameters is called again.
    DegreesOfFreedom = 2.0_ext * p1;
    return valid;
}

}  // namespace talvane
