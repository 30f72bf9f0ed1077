#pragma once

#include "extended/extended_real.h"
// The logarithm of the gamma function and the regularized lower incomplete gamma function.

namespace talvane {

// ln Γ(x) for x > 0, by a six-term Lanczos approximation (about 1e-10 relative in Γ).
// No argument checks.
ExtendedReal LnGamma(ExtendedReal x);

// P(a, x) = γ(a, x) / Γ(a), x first. Raises ArgumentError with "0" for x < 0 or a <= 0, and
// with an empty message for x or a above 2147483647 or NaN.
ExtendedReal IncompleteGamma(ExtendedReal x, ExtendedReal a);

// The same with ln Γ(a) supplied by a caller that holds it already (it must be exactly
// LnGamma(a)); the result is bit-identical to IncompleteGamma(x, a).
ExtendedReal IncompleteGamma(ExtendedReal x, ExtendedReal a, ExtendedReal lnGammaA);

// P(a, x) by its power series: at most 100 terms after the first. No checks; for x < a + 1.
ExtendedReal IncompleteGammaSeries(ExtendedReal x, ExtendedReal a);
ExtendedReal IncompleteGammaSeries(ExtendedReal x, ExtendedReal a, ExtendedReal lnGammaA);

// Q(a, x) = 1 - P(a, x) by its continued fraction. No checks; for x >= a + 1.
ExtendedReal IncompleteGammaFraction(ExtendedReal x, ExtendedReal a);
ExtendedReal IncompleteGammaFraction(ExtendedReal x, ExtendedReal a, ExtendedReal lnGammaA);

}  // namespace talvane
