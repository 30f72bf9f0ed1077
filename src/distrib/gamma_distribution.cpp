#include "distrib/gamma_distribution.h"

#include <cmath>

#include "distrib/gamma_functions.h"
#include "distrib/ln_exp.h"
#include "distrib/numeric_helpers.h"
#include "distrib/uniform_random.h"

namespace talvane {

namespace {
// 1/3 as the extended value nearest to it.
constexpr long double kOneThird = 1.0L / 3.0L;
constexpr long double kApproximationShape = 500.0L;
}  // namespace

tGamma_distribution::tGamma_distribution(RecordsOnly) {
    ParameterCount = 2;
    DescribeParameter(1, 0.0L, Infinity31);
    DescribeParameter(2, 0.0L, Infinity31);
}

tGamma_distribution::tGamma_distribution(long double shape, long double rate)
    : tGamma_distribution(RecordsOnly{}) {
    SetParameters(shape, rate, 0.0L);
}

bool tGamma_distribution::SetParameters(long double p1, long double p2, long double p3) {
    const bool valid = tContinuous_distribution::SetParameters(p1, p2, p3);
    Shape = p1;
    Rate = p2;
    lnGammaShape_ = LnGamma(p1);
    LogDensityConstant = p1 * ln(p2) - lnGammaShape_;
    SupportLow = 0.0L;
    SupportHigh = Infinity31;
    const long double a = p1;
    if (a > 1.0L) {
        const long double s = std::sqrt(2.0L * a - 1.0L);
        SamplerC1 = (1.0L - s) * std::sqrt(exp((a - 1.0L) * (ln(a - s) - ln(a - 1.0L)) + s - 1.0L));
        SamplerC2 = (1.0L + s) * std::sqrt(exp((a - 1.0L) * (ln(a + s) - ln(a - 1.0L)) - s - 1.0L));
    } else if (a < 1.0L) {
        const long double e = exp(1.0L);
        SamplerC1 = (e + a) / e;
        SamplerC2 = 1.0L / a;
    }
    return valid;
}

bool tGamma_distribution::InSupport(long double x) const {
    if (Shape >= 1.0L)
        return tContinuous_distribution::InSupport(x);
    return std::isless(0.0L, x) && std::islessequal(x, SupportHigh);
}

long double tGamma_distribution::Density(long double x) const {
    if (InSupport(x) && x > 0.0L) {
        return exp((Shape - 1.0L) * ln(x) + LogDensityConstant - Rate * x);
    }
    if (NearlyEqual(1.0L, Shape) && x == 0.0L)
        return Rate;
    return 0.0L;
}

long double tGamma_distribution::Cdf(long double x) const {
    if (x <= 0.0L)
        return 0.0L;
    if (x > Infinity31)
        return 1.0L;
    if (Shape > kApproximationShape) {
        const long double c = RealPower(Rate * x / Shape, kOneThird) - 1.0L + 1.0L / (9.0L * Shape);
        const long double h = IncompleteGamma(4.5L * Shape * (c * c), 0.5L);
        return c >= 0.0L ? (1.0L + h) / 2.0L : (1.0L - h) / 2.0L;
    }
    return IncompleteGamma(Rate * x, Shape, lnGammaShape_);
}

long double tGamma_distribution::Mean() const {
    return Shape / Rate;
}

long double tGamma_distribution::Variance() const {
    return Shape / (Rate * Rate);
}

// Ratio of uniforms over g(y), the density shifted so that its mode lies at y = 0 and scaled
// to 1 there. The quadratic tests decide most trials without a logarithm; the exact test is
// u² <= g(y). Returns the accepted y + a - 1.
long double tGamma_distribution::SampleAboveOne(long double a, RandomGenerator& generator) const {
    for (;;) {
        const long double u = generator.UniformRandom();
        const long double v = generator.UniformRandom() * (SamplerC2 - SamplerC1) + SamplerC1;
        const long double y = v / u;
        const long double w = y + a - 1.0L;
        const long double q = y * y;
        const long double t = -2.0L * (u * u) + 8.0L * u - 6.0L;
        if (y >= 0.0L) {
            if (-q * (y + w) >= t * (w * w))
                return y + a - 1.0L;
            if (-u * q <= (2.0L * (u * u) - 2.0L) * w)
                continue;
        } else {
            if (-q >= t * w)
                return y + a - 1.0L;
            if (-u * q <= (2.0L * (u * u) - 2.0L) * (a - 1.0L))
                continue;
        }
        if (w <= 0.0L)
            continue;
        if (2.0L * ln(u) + y > (a - 1.0L) * ln(1.0L + y / (a - 1.0L)))
            continue;
        return y + a - 1.0L;
    }
}

long double tGamma_distribution::Sample(RandomGenerator& generator) const {
    const long double a = Shape;
    long double x;
    if (a == 1.0L) {
        x = -ln(generator.UniformRandom());
    } else if (a > 1.0L) {
        x = SampleAboveOne(a, generator);
    } else {
        for (;;) {
            const long double u1 = generator.UniformRandom();
            const long double p = SamplerC1 * u1;
            const long double u2 = generator.UniformRandom();
            if (p > 1.0L) {
                x = -ln((SamplerC1 - p) * SamplerC2);
                if (u2 <= RealPower(x, a - 1.0L))
                    break;
            } else {
                x = RealPower(p, SamplerC2);
                if (ln(u2) <= -x)
                    break;
            }
        }
    }
    return x / Rate;
}

tChi_square_distribution::tChi_square_distribution(long double degreesOfFreedom)
    : tGamma_distribution(RecordsOnly{}) {
    SetParameters(degreesOfFreedom / 2.0L, 0.5L, 0.0L);
}

bool tChi_square_distribution::SetParameters(long double p1, long double p2, long double p3) {
    const bool valid = tGamma_distribution::SetParameters(p1, p2, p3);
    DegreesOfFreedom = 2.0L * p1;
    return valid;
}

}  // namespace talvane
