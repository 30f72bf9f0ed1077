/*
 * Computes ln Γ by a Lanczos sum and the regularized lower incomplete gamma P(a, x). P comes from
 * a power series below a + 1 and from one minus a continued fraction at or above it. The public
 * entry points check their arguments, evaluate, and then turn any pending invalid, division or
 * overflow flag into a FloatingPointError. The overloads taking lnGammaA let a caller that already
 * holds ln Γ(a), such as the gamma distribution, skip recomputing it.
 */
#include "distrib/gamma_functions.h"

#include <cmath>

#include "distrib/argument_checks.h"
#include "distrib/float_faults.h"
#include "distrib/ln_exp.h"
#include "distrib/numeric_helpers.h"
#include "extended/extended_real.h"

namespace talvane {

namespace {

constexpr ExtendedReal kLanczos[6] = {
    ExtendedConstant(76.18009172947146L, 0x985c34fbb0b851ee, 0x4005),
    -ExtendedConstant(86.50532032941677L, 0xad02b958a1b2acb5, 0x4005),
    ExtendedConstant(24.01409824083091L, 0xc01cdf89da662ce5, 0x4003),
    -ExtendedConstant(1.231739572450155L, 0x9da9a46e6e6460f3, 0x3fff),
    ExtendedConstant(0.1208650973866179e-2L, 0x9e6b98cf6096bf3b, 0x3ff5),
    -ExtendedConstant(0.5395239384953e-5L, 0xb508c0e074c43ce8, 0x3fed),
};
constexpr ExtendedReal kSqrtTwoPi = ExtendedConstant(2.5066282746310005L, 0xa06c98ffb1382ca8, 0x4000);
constexpr int kSeriesTermLimit = 100;
constexpr int kFractionTermLimit = 100000;

}  // namespace

ExtendedReal LnGamma(ExtendedReal x) {
    // The loop adds c_k/(x - 1 + k) for k = 1 to 6 to 1, and the result is (x - 0.5)·ln(x + 4.5) -
    // (x + 4.5) + ln(√(2π)·s).
    ExtendedReal y = x - 1.0_ext;
    ExtendedReal t = y + 5.5_ext;
    t = (y + 0.5_ext) * ln(t) - t;
    ExtendedReal s = 1.0_ext;
    for (ExtendedReal c : kLanczos) {
        y = y + 1.0_ext;
        s = s + c / y;
    }
    return t + ln(kSqrtTwoPi * s);
}

ExtendedReal IncompleteGammaSeries(ExtendedReal x, ExtendedReal a, ExtendedReal lnGammaA) {
    // P(a, 0) = 0; returning early also keeps ln(0) out of the prefactor.
    if (NearlyEqual(x, 0.0_ext))
        return 0.0_ext;
    ExtendedReal ap = a;
    ExtendedReal sum = 1.0_ext / a;
    ExtendedReal del = sum;
    int n = 1;
    do {
        ap = ap + 1.0_ext;
        // Each term is the previous one times x/(a + n), starting from 1/a.
        del = del * x / ap;
        sum = sum + del;
        n = n + 1;
    } while (!(Fabs(del) < Fabs(sum) * Tolerance || n > kSeriesTermLimit));
    // The prefactor x^a·e^(-x)/Γ(a) is formed in logarithms, so large a or x do not overflow
    // before the product.
    return sum * exp(a * ln(x) - x - lnGammaA);
}

ExtendedReal IncompleteGammaSeries(ExtendedReal x, ExtendedReal a) {
    return IncompleteGammaSeries(x, a, LnGamma(a));
}

ExtendedReal IncompleteGammaFraction(ExtendedReal x, ExtendedReal a, ExtendedReal lnGammaA) {
    ExtendedReal g = 0.0_ext;
    ExtendedReal gOld = 1.0_ext;
    ExtendedReal a0 = 1.0_ext;
    ExtendedReal a1 = x;
    ExtendedReal b0 = 0.0_ext;
    ExtendedReal b1 = 1.0_ext;
    ExtendedReal f = 1.0_ext;
    ExtendedReal n = 1.0_ext;
    int terms = 0;
    do {
        // The fraction converges in a few hundred terms for every argument the program uses;
        // one that has not settled long after that never will.
        if (++terms > kFractionTermLimit)
            throw ConvergenceError(
                "IncompleteGammaFraction: the continued fraction did not "
                "settle within its limit of terms");
        const ExtendedReal d = n - a;
        // The numerators and denominators are rescaled by f = 1/a1 on every step to keep them
        // bounded. g = b1/a1 is the current convergent; when a1 is 0 the rescaling is skipped and
        // g stays as it was.
        a0 = (a1 + a0 * d) * f;
        b0 = (b1 + b0 * d) * f;
        const ExtendedReal e = n * f;
        a1 = x * a0 + e * a1;
        b1 = x * b0 + e * b1;
        if (a1 != 0.0_ext) {
            gOld = g;
            f = 1.0_ext / a1;
            g = b1 * f;
        }
        n = n + 1.0_ext;
        // The convergence test divides by g. With positive x, g never becomes 0; should it,
        // that division is the fault it would be, not a NaN that keeps the loop going.
        if (g == 0.0_ext)
            throw FloatingPointError(FloatingPointFault::DivisionByZero);
    } while (!(Fabs((g - gOld) / g) < Tolerance));
    return exp(a * ln(x) - x - lnGammaA) * g;
}

ExtendedReal IncompleteGammaFraction(ExtendedReal x, ExtendedReal a) {
    return IncompleteGammaFraction(x, a, LnGamma(a));
}

namespace {

void CheckIncompleteGammaArguments(ExtendedReal x, ExtendedReal a) {
    CheckBound(check::AtLeast1, x, 0.0_ext);
    CheckArgument(IsGreater(x, Infinity31) || IsNan(x), check::ArgumentTooLarge);
    CheckBound(check::GreaterThan1, a, 0.0_ext);
    CheckArgument(IsGreater(a, Infinity31) || IsNan(a), check::ArgumentTooLarge);
}

ExtendedReal EvaluateIncompleteGamma(ExtendedReal x, ExtendedReal a, ExtendedReal lnGammaA) {
    // For example, a = 3 with x = 2 uses the series, while x = 5 uses 1 - Q from the fraction.
    const ExtendedReal p = x < a + 1.0_ext ? IncompleteGammaSeries(x, a, lnGammaA)
                                       : 1.0_ext - IncompleteGammaFraction(x, a, lnGammaA);
    // This reports any flag set since the flags were last cleared, which includes flags set before
    // this call.
    RaiseFloatingPointFaults();
    return p;
}

}  // namespace

ExtendedReal IncompleteGamma(ExtendedReal x, ExtendedReal a, ExtendedReal lnGammaA) {
    CheckIncompleteGammaArguments(x, a);
    return EvaluateIncompleteGamma(x, a, lnGammaA);
}

ExtendedReal IncompleteGamma(ExtendedReal x, ExtendedReal a) {
    CheckIncompleteGammaArguments(x, a);
    // LnGamma is called only after the checks, so a rejected a never reaches its logarithms.
    return EvaluateIncompleteGamma(x, a, LnGamma(a));
}

}  // namespace talvane
