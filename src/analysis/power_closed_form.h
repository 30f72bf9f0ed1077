#pragma once
// The power of the tests whose statistic follows a t distribution, in closed form.
//
// Power is the probability, over the control sample of size n and the case's scores, that the
// test gives p < α, with the case a random member of a "case population" whose mean is the
// hypothesised case score and whose spread is the control population's. The t test for a
// deficit and the unstandardized difference test both compare t = (y − ȳ)/(s √((n + 1)/n))
// with the central t on n − 1 degrees of freedom; under that model t follows the non-central
// t with n − 1 degrees of freedom and non-centrality δ = d √(n/(n + 1)), where d is the
// standardized effect: (y* − μ)/σ for a deficit, and for the difference the case's difference
// less the population's, over the difference's SD √(σ₁² + σ₂² − 2ρσ₁σ₂). So power depends on
// d, n, α and the tails alone:
//   lower tail: F(t_α; n − 1, δ), upper tail: 1 − F(t_{1−α}; n − 1, δ),
//   both tails: F(t_{α/2}; n − 1, δ) + 1 − F(t_{1−α/2}; n − 1, δ),
// F the non-central t's distribution function and t_q the central t's q-quantile. As n grows
// t tends to the normal with mean d: power has a ceiling, Φ(z_α − d) for the lower tail
// (Φ(z_α + d) for the upper, the sum of both at α/2 for two tails).
//
// Computed in double with Boost.Math (analysis/boost_double.h), the caller's floating-point
// flags kept.

#include <cstdint>
#include <optional>

namespace talvane {

enum class PowerTails : std::int32_t {
    Lower = 1,  // a deficit where lower scores are worse
    Upper = 2,  // a deficit where higher scores are worse
    Both = 3,   // two-tailed, α/2 in each tail
};

// The standardized effect of a deficit: (caseScore − mean)/sd. sd > 0.
double DeficitEffect(double caseScore, double mean, double sd);

// The standardized effect of a difference between two tests: (caseX − caseY − (meanX − meanY))
// over √(sdX² + sdY² − 2 r sdX sdY). Raises AnalysisError when that SD is not above 0.
double DifferenceEffect(double caseX, double caseY, double meanX, double sdX, double meanY,
                        double sdY, double r);

// The power of the t test with n − 1 degrees of freedom for the standardized effect d at level
// α in the given tails. n ≥ 2, 0 < α < 1. Raises AnalysisError when the non-central t cannot
// be evaluated.
double TTestPower(double d, std::int32_t n, double alpha, PowerTails tails);

// The power as n grows without bound.
double TTestPowerCeiling(double d, double alpha, PowerTails tails);

// The smallest n from `least` up to `most` whose power reaches `target`; nothing when none
// does.
std::optional<std::int32_t> SmallestNForPower(double d, double alpha, PowerTails tails,
                                              double target, std::int32_t least,
                                              std::int32_t most = 100000);

// The smallest n from `least` up to `most` at which one more control adds less than `step` to
// the power; nothing when none does.
std::optional<std::int32_t> NWherePowerGainFallsBelow(double d, double alpha, PowerTails tails,
                                                      double step, std::int32_t least,
                                                      std::int32_t most = 100000);

}  // namespace talvane
