#pragma once
// The abnormality of a case's whole profile on p tests: how unusual the case's scores are
// taken together, by the Mahalanobis distance from the controls' means.
//
// With ȳ and S the controls' means and covariance (divisor n − 1) and y* the case's scores,
// λ₀ = (y* − ȳ)ᵀS⁻¹(y* − ȳ), computed in extended precision as zᵀR⁻¹z from the case's z
// scores z and the tests' correlation matrix R. Three estimates of the proportion of the
// control population with a more unusual profile, in double precision with Boost.Math:
// - Hotelling: T² = nλ₀/(n + 1), and P(F(p, n − p) > (n − p)T²/(p(n − 1)));
// - the maximum-likelihood plug-in: P(χ²_p > nλ₀/(n − 1));
// - the median estimator: F₀ = n(n − p)λ₀/((n − 1)p) follows a non-central F(p, n − p) with
//   non-centrality nλ (λ the case's population distance). L_q is the non-centrality at which
//   F₀ is the q-quantile (0 where F₀ lies below the central F's q-quantile); the estimate is
//   1 − G_p(L_0.5/n), G_p the χ²_p distribution function, and its 95% interval runs from
//   1 − G_p(L_0.025/n) to 1 − G_p(L_0.975/n).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/covariates.h"

namespace talvane {

// At most this many tests in a profile: the size of the matrix store.
inline constexpr std::size_t MostProfileTests = 20;

struct ProfileEstimate {
    double proportion = 0;  // of the control population with a more unusual profile
    bool atBound = false;   // L_q was 0: the estimate is the largest the method gives
};

struct ProfileResult {
    std::int32_t tests = 0;     // p
    std::int32_t n = 0;
    std::vector<double> z;      // the case's z score on each test
    double distance = 0;        // λ₀, the squared Mahalanobis distance
    double hotellingT2 = 0;
    double hotellingF = 0;      // (n − p)T²/(p(n − 1)), on p and n − p degrees of freedom
    double hotellingP = 0;
    double chiSquare = 0;       // nλ₀/(n − 1), on p degrees of freedom
    double chiSquareP = 0;
    double f0 = 0;              // n(n − p)λ₀/((n − 1)p)
    // The median estimate and its 95% interval; empty `intervalNote` when they were computed,
    // else why not (the non-central F cannot be evaluated so far out), and these are 0.
    ProfileEstimate median, lower, upper;
    std::string intervalNote;
};

// The profile of the case's `scores` on the variables `tests` of `controls`. Raises
// AnalysisError when n ≤ p, when the tests' correlation matrix is singular (naming them), or
// when a value leaves the arithmetic's range.
ProfileResult ProfileAbnormality(const ControlSummary& controls,
                                 std::span<const std::size_t> tests,
                                 std::span<const double> scores);

// The non-centrality L at which the non-central F(p, d) distribution function at f equals q
// (0 when the central F's is at most q already), solved by TOMS 748 to four double epsilons.
// Raises AnalysisError when it cannot be solved or the distribution cannot be evaluated.
double NonCentralityOfQuantile(double f, double p, double d, double q);

std::string SingularProfileMessage(std::string_view names);
inline constexpr const char* ProfileIntervalMessage =
    "The median estimate and its interval cannot be computed: the non-central F distribution "
    "cannot be evaluated at these values.";

}  // namespace talvane
