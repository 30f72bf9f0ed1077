#pragma once
// The logarithm of the gamma function and the regularized lower incomplete gamma function.

namespace talvane {

// ln Γ(x) for x > 0, by a six-term Lanczos approximation (about 1e-10 relative in Γ).
// No argument checks.
long double LnGamma(long double x);

// P(a, x) = γ(a, x) / Γ(a), x first. Raises EArgumentError with "0" for x < 0 or a <= 0, and
// with an empty message for x or a above 2147483647 or NaN.
long double IncompleteGamma(long double x, long double a);

// The same with ln Γ(a) supplied by a caller that holds it already (it must be exactly
// LnGamma(a)); the result is bit-identical to IncompleteGamma(x, a).
long double IncompleteGamma(long double x, long double a, long double lnGammaA);

// P(a, x) by its power series: at most 100 terms after the first. No checks; for x < a + 1.
long double IncompleteGammaSeries(long double x, long double a);
long double IncompleteGammaSeries(long double x, long double a, long double lnGammaA);

// Q(a, x) = 1 - P(a, x) by its continued fraction. No checks; for x >= a + 1.
long double IncompleteGammaFraction(long double x, long double a);
long double IncompleteGammaFraction(long double x, long double a, long double lnGammaA);

}  // namespace talvane
