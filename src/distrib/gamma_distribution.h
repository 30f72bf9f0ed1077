#pragma once
// The gamma distribution with shape a and rate λ, and the chi-square distribution as the
// gamma distribution with shape ν/2 and rate 1/2.

#include "distrib/distribution.h"
#include "extended/extended_real.h"

namespace talvane {

class GammaDistribution : public ContinuousDistribution {
  public:
    GammaDistribution(ExtendedReal shape, ExtendedReal rate);

    bool SetParameters(ExtendedReal p1, ExtendedReal p2, ExtendedReal p3) override;
    // For a < 1 the support excludes 0, where the density has no finite value.
    bool InSupport(ExtendedReal x) const override;
    ExtendedReal Density(ExtendedReal x) const override;
    // P(a, λx); for a > 500 the Wilson–Hilferty approximation.
    ExtendedReal Cdf(ExtendedReal x) const override;
    ExtendedReal Mean() const override;
    ExtendedReal Variance() const override;
    // a = 1: inversion; a > 1: ratio of uniforms around the mode; a < 1: Ahrens and Dieter.
    ExtendedReal Sample(RandomGenerator& generator) const override;

    ExtendedReal Shape = 0;
    ExtendedReal Rate = 0;
    ExtendedReal LogDensityConstant = 0;
    // a > 1: the ends of the ratio-of-uniforms v range; a < 1: (e + a)/e and 1/a.
    ExtendedReal SamplerC1 = 0;
    ExtendedReal SamplerC2 = 0;

  protected:
    // Fills in the parameter records only; the most-derived constructor sets the parameters.
    struct RecordsOnly {};
    explicit GammaDistribution(RecordsOnly);

  private:
    ExtendedReal SampleAboveOne(ExtendedReal a, RandomGenerator& generator) const;
    ExtendedReal lnGammaShape_ = 0;  // LnGamma(Shape), held for Cdf
};

class ChiSquareDistribution : public GammaDistribution {
  public:
    explicit ChiSquareDistribution(ExtendedReal degreesOfFreedom);

    bool SetParameters(ExtendedReal p1, ExtendedReal p2, ExtendedReal p3) override;

    ExtendedReal DegreesOfFreedom = 0;
};

}  // namespace talvane
