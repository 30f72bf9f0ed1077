#include "distrib/gamma_functions.h"

#include <cmath>

#include "distrib/argument_checks.h"
#include "distrib/float_faults.h"
#include "distrib/ln_exp.h"
#include "distrib/numeric_helpers.h"

namespace talvane {

namespace {

constexpr long double kLanczos[6] = {
    76.18009172947146L,  -86.50532032941677L,    24.01409824083091L,
    -1.231739572450155L, 0.1208650973866179e-2L, -0.5395239384953e-5L,
};
constexpr long double kSqrtTwoPi = 2.5066282746310005L;
constexpr int kSeriesTermLimit = 100;
constexpr int kFractionTermLimit = 100000;

}  // namespace

long double LnGamma(long double x) {
    long double y = x - 1.0L;
    long double t = y + 5.5L;
    t = (y + 0.5L) * ln(t) - t;
    long double s = 1.0L;
    for (long double c : kLanczos) {
        y = y + 1.0L;
        s = s + c / y;
    }
    return t + ln(kSqrtTwoPi * s);
}

long double IncompleteGammaSeries(long double x, long double a, long double lnGammaA) {
    if (NearlyEqual(x, 0.0L))
        return 0.0L;
    long double ap = a;
    long double sum = 1.0L / a;
    long double del = sum;
    int n = 1;
    do {
        ap = ap + 1.0L;
        del = del * x / ap;
        sum = sum + del;
        n = n + 1;
    } while (!(std::fabs(del) < std::fabs(sum) * Tolerance || n > kSeriesTermLimit));
    return sum * exp(a * ln(x) - x - lnGammaA);
}

long double IncompleteGammaSeries(long double x, long double a) {
    return IncompleteGammaSeries(x, a, LnGamma(a));
}

long double IncompleteGammaFraction(long double x, long double a, long double lnGammaA) {
    long double g = 0.0L;
    long double gOld = 1.0L;
    long double a0 = 1.0L;
    long double a1 = x;
    long double b0 = 0.0L;
    long double b1 = 1.0L;
    long double f = 1.0L;
    long double n = 1.0L;
    int terms = 0;
    do {
        // The fraction converges in a few hundred terms for every argument the program uses;
        // one that has not settled long after that never will.
        if (++terms > kFractionTermLimit)
            throw EConvergenceError(
                "IncompleteGammaFraction: the continued fraction did not "
                "settle within its limit of terms");
        const long double d = n - a;
        a0 = (a1 + a0 * d) * f;
        b0 = (b1 + b0 * d) * f;
        const long double e = n * f;
        a1 = x * a0 + e * a1;
        b1 = x * b0 + e * b1;
        if (a1 != 0.0L) {
            gOld = g;
            f = 1.0L / a1;
            g = b1 * f;
        }
        n = n + 1.0L;
        // The convergence test divides by g. With positive x, g never becomes 0; should it,
        // that division is the fault it would be, not a NaN that keeps the loop going.
        if (g == 0.0L)
            throw EFloatingPointError(FloatingPointFault::DivisionByZero);
    } while (!(std::fabs((g - gOld) / g) < Tolerance));
    return exp(a * ln(x) - x - lnGammaA) * g;
}

long double IncompleteGammaFraction(long double x, long double a) {
    return IncompleteGammaFraction(x, a, LnGamma(a));
}

namespace {

void CheckIncompleteGammaArguments(long double x, long double a) {
    CheckBound(check::AtLeast1, x, 0.0L);
    CheckArgument(std::isgreater(x, Infinity31) || std::isnan(x), check::ArgumentTooLarge);
    CheckBound(check::GreaterThan1, a, 0.0L);
    CheckArgument(std::isgreater(a, Infinity31) || std::isnan(a), check::ArgumentTooLarge);
}

long double EvaluateIncompleteGamma(long double x, long double a, long double lnGammaA) {
    const long double p = x < a + 1.0L ? IncompleteGammaSeries(x, a, lnGammaA)
                                       : 1.0L - IncompleteGammaFraction(x, a, lnGammaA);
    RaiseFloatingPointFaults();
    return p;
}

}  // namespace

long double IncompleteGamma(long double x, long double a, long double lnGammaA) {
    CheckIncompleteGammaArguments(x, a);
    return EvaluateIncompleteGamma(x, a, lnGammaA);
}

long double IncompleteGamma(long double x, long double a) {
    CheckIncompleteGammaArguments(x, a);
    return EvaluateIncompleteGamma(x, a, LnGamma(a));
}

}  // namespace talvane
