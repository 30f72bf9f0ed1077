#pragma once
// The gamma distribution with shape a and rate λ, and the chi-square distribution as the
// gamma distribution with shape ν/2 and rate 1/2.

#include "distrib/distribution.h"

namespace talvane {

class tGamma_distribution : public tContinuous_distribution {
  public:
    tGamma_distribution(long double shape, long double rate);

    bool SetParameters(long double p1, long double p2, long double p3) override;
    // For a < 1 the support excludes 0, where the density has no finite value.
    bool InSupport(long double x) const override;
    long double Density(long double x) const override;
    // P(a, λx); for a > 500 the Wilson–Hilferty approximation.
    long double Cdf(long double x) const override;
    long double Mean() const override;
    long double Variance() const override;
    // a = 1: inversion; a > 1: ratio of uniforms around the mode; a < 1: Ahrens and Dieter.
    long double Sample(RandomGenerator& generator) const override;

    long double Shape = 0;
    long double Rate = 0;
    long double LogDensityConstant = 0;
    // a > 1: the ends of the ratio-of-uniforms v range; a < 1: (e + a)/e and 1/a.
    long double SamplerC1 = 0;
    long double SamplerC2 = 0;

  protected:
    // Fills in the parameter records only; the most-derived constructor sets the parameters.
    struct RecordsOnly {};
    explicit tGamma_distribution(RecordsOnly);

  private:
    long double SampleAboveOne(long double a, RandomGenerator& generator) const;
    long double lnGammaShape_ = 0;  // LnGamma(Shape), held for Cdf
};

class tChi_square_distribution : public tGamma_distribution {
  public:
    explicit tChi_square_distribution(long double degreesOfFreedom);

    bool SetParameters(long double p1, long double p2, long double p3) override;

    long double DegreesOfFreedom = 0;
};

}  // namespace talvane
