#include "distrib/numeric_helpers.h"

#include <cmath>

#include "decimal/exact_decimal.h"
#include "distrib/float_faults.h"
#include "distrib/ln_exp.h"

namespace talvane {

bool NearlyEqual(long double a, long double b) {
    return std::isless(std::fabs(a - b), Tolerance);
}

bool IsWholeNumber(long double x) {
    if (std::isnan(x) || std::fabs(x) >= Infinity31)
        return false;
    const long double r = static_cast<long double>(std::llrint(x));  // ties to even
    return NearlyEqual(x, r);
}

std::string FormatReal(long double x) {
    if (std::isnan(x))
        return "NAN";
    if (std::isinf(x))
        return x < 0 ? "-INF" : "INF";
    constexpr int kDecimals = 12;
    const DecimalDigits rounded =
        RoundToDecimals(ExactDecimal(x), kDecimals, TieRule::AwayFromZero);
    std::string text = FixedDigits(rounded, kDecimals, '.');
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    if (rounded.negative && !rounded.digits.empty())
        text = "-" + text;
    return text;
}

long double IntegerPower(long double base, std::int32_t n) {
    if (n == 0)
        return 1.0L;
    std::uint32_t e = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    long double result = 1.0L;
    long double power = base;
    for (;;) {
        if (e & 1u)
            result = result * power;
        e >>= 1;
        if (e == 0)
            break;
        power = power * power;
    }
    if (n < 0)
        result = 1.0L / result;
    RaiseFloatingPointFaults();
    return result;
}

long double RealPower(long double base, long double exponent) {
    if (exponent == 0.0L)
        return 1.0L;
    if (base == 0.0L && exponent > 0.0L)
        return 0.0L;
    if (std::trunc(exponent) == exponent && std::fabs(exponent) <= Infinity31) {
        return IntegerPower(base, static_cast<std::int32_t>(exponent));
    }
    const long double result = exp(exponent * ln(base));
    RaiseFloatingPointFaults();
    return result;
}

}  // namespace talvane
