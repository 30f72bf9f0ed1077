#pragma once
// The normal distribution with a given mean and variance.

#include "distrib/distribution.h"

namespace talvane {

class tNormal_distribution : public tContinuous_distribution {
  public:
    // The second argument is the variance, not the standard deviation.
    tNormal_distribution(long double mean, long double variance);

    bool SetParameters(long double p1, long double p2, long double p3) override;
    long double Density(long double x) const override;
    // P(1/2, z²/2) through the incomplete gamma function; 0 or 1 outside the support.
    long double Cdf(long double x) const override;
    long double Mean() const override;
    long double Variance() const override;
    // Kinderman and Monahan's ratio of uniforms with two quadratic squeezes; two uniforms a
    // trial, nothing carried from one call to the next.
    long double Sample(RandomGenerator& generator) const override;

    long double Mu = 0;
    long double SigmaSquared = 0;
    long double Sigma = 0;
    long double LogDensityConstant = 0;
    long double RatioBound = 0;  // √(2/e)

  private:
    long double lnGammaHalf_ = 0;  // LnGamma(0.5), held for Cdf
};

}  // namespace talvane
