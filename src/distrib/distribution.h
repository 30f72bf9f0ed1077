#pragma once
// The distribution family's common interface: up to three parameters with their bounds, the
// support, and thirteen virtual operations (in this order of declaration) with generic
// versions where one can be defined from the others.
//
// Construction belongs to the concrete classes. Since C++ does not dispatch virtually from a
// base class's constructor, the base constructors only fill in the parameter records; the
// most-derived class's constructor then calls SetParameters, which therefore reaches that
// class's version, and leaves the object exactly as that version sets it.

#include <array>
#include <cstdint>

#include "distrib/uniform_random.h"
#include "extended/extended_real.h"

namespace talvane {

struct DistributionParameter {
    ExtendedReal Value = 0;
    bool IsInteger = false;
    ExtendedReal LowerBound = 0;  // the value must be greater than this
    ExtendedReal UpperBound = 0;  // the value must be less than this
};

class Distribution {
  public:
    virtual ~Distribution() = default;

    // Slot 0. Stores the three values, validates parameters 1 .. ParameterCount in order and
    // resets the support. Raises ArgumentError on the first invalid parameter: the values
    // are stored then, and the support and derived constants keep their old values.
    virtual bool SetParameters(ExtendedReal p1, ExtendedReal p2, ExtendedReal p3);
    virtual bool InSupport(ExtendedReal x) const;                                  // slot 1
    virtual ExtendedReal Density(ExtendedReal x) const;                             // slot 2
    virtual ExtendedReal PointProbability(ExtendedReal x) const;                    // slot 3
    virtual ExtendedReal Cdf(ExtendedReal x) const;                                 // slot 4
    virtual ExtendedReal IntervalProbability(ExtendedReal a, ExtendedReal b) const;  // slot 5
    virtual ExtendedReal Quantile(ExtendedReal p) const = 0;                        // slot 6
    virtual bool HasMean() const;                                                 // slot 7
    virtual bool HasVariance() const;                                             // slot 8
    virtual ExtendedReal Mean() const = 0;                                         // slot 9
    virtual ExtendedReal Variance() const = 0;                                     // slot 10
    virtual ExtendedReal StandardDeviation() const;                                // slot 11
    // Slot 12: a variate, drawing its uniforms from `generator`.
    virtual ExtendedReal Sample(RandomGenerator& generator) const;

    // True when parameter i (1 .. ParameterCount) passes its checks; raises otherwise.
    bool ValidateParameter(int i) const;

    std::uint8_t ParameterCount = 0;
    const DistributionParameter& Parameter(int i) const { return Parameters[i - 1]; }
    ExtendedReal SupportLow = 0;
    ExtendedReal SupportHigh = 0;

  protected:
    Distribution() = default;
    Distribution(const Distribution&) = default;
    Distribution& operator=(const Distribution&) = default;

    // Records of parameters 1 .. 3 (index i - 1).
    std::array<DistributionParameter, 3> Parameters{};
    void DescribeParameter(int i, ExtendedReal lowerBound, ExtendedReal upperBound);
};

inline constexpr const char* QuantileBeyondSupportMessage =
    "Quantile: the probability is not reached within the support of the distribution";
inline constexpr const char* QuantileNoConvergenceMessage =
    "Quantile: the search did not settle within its limit of steps";

class ContinuousDistribution : public Distribution {
  public:
    // The x at which Cdf(x) = p: a bracketing search from the mean outward, then Newton steps
    // safeguarded by bisection, to an absolute change of x below 5e-12. Raises
    // ConvergenceError when p is not reached within the support, or the steps do not settle
    // within 1000.
    ExtendedReal Quantile(ExtendedReal p) const override;

  protected:
    ContinuousDistribution() = default;
};

}  // namespace talvane
