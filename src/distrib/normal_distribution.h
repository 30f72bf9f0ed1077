#pragma once
// The normal distribution with a given mean and variance.

#include "distrib/distribution.h"
#include "extended/extended_real.h"

namespace talvane {

class NormalDistribution : public ContinuousDistribution {
  public:
    // The second argument is the variance, not the standard deviation.
    NormalDistribution(ExtendedReal mean, ExtendedReal variance);

    bool SetParameters(ExtendedReal p1, ExtendedReal p2, ExtendedReal p3) override;
    ExtendedReal Density(ExtendedReal x) const override;
    // P(1/2, z²/2) through the incomplete gamma function; 0 or 1 outside the support.
    ExtendedReal Cdf(ExtendedReal x) const override;
    ExtendedReal Mean() const override;
    ExtendedReal Variance() const override;
    // Kinderman and Monahan's ratio of uniforms with two quadratic squeezes; two uniforms a
    // trial, nothing carried from one call to the next.
    ExtendedReal Sample(RandomGenerator& generator) const override;

    ExtendedReal Mu = 0;
    ExtendedReal SigmaSquared = 0;
    ExtendedReal Sigma = 0;
    ExtendedReal LogDensityConstant = 0;
    ExtendedReal RatioBound = 0;  // √(2/e)

  private:
    ExtendedReal lnGammaHalf_ = 0;  // LnGamma(0.5), held for Cdf
};

}  // namespace talvane
