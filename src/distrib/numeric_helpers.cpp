/*
 * Extended-precision helpers for the distributions: a tolerance comparison, a whole-number test
 * built on it, a twelve-decimal formatter, and integer and real powers. RealPower sends whole
 * exponents within the 32-bit range to IntegerPower and the rest through exp and ln. Both powers
 * call RaiseFloatingPointFaults before returning, so faults gathered during the arithmetic surface
 * there.
 */
#include "distrib/numeric_helpers.h"

#include <cmath>

#include "decimal/exact_decimal.h"
#include "distrib/float_faults.h"
#include "distrib/ln_exp.h"
#include "extended/extended_real.h"

namespace talvane {

bool NearlyEqual(ExtendedReal a, ExtendedReal b) {
    return IsLess(Fabs(a - b), Tolerance);
}

bool IsWholeNumber(ExtendedReal x) {
    if (IsNan(x) || Fabs(x) >= Infinity31)
        return false;
    // The range check above keeps Llrint within 64 bits; for example, 2.9999999999999 rounds to 3
    // and passes the tolerance.
    const ExtendedReal r = static_cast<ExtendedReal>(Llrint(x));  // ties to even
    return NearlyEqual(x, r);
}

std::string FormatReal(ExtendedReal x) {
    if (IsNan(x))
        return "NAN";
    if (IsInf(x))
        return x < 0 ? "-INF" : "INF";
    constexpr int kDecimals = 12;
    const DecimalDigits rounded =
        RoundToDecimals(ExactDecimal(x), kDecimals, TieRule::AwayFromZero);
    std::string text = FixedDigits(rounded, kDecimals, '.');
    // For example, "1.000000000000" loses its zeros here and its bare point below, leaving "1".
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    if (rounded.negative && !rounded.digits.empty())
        text = "-" + text;
    return text;
}

ExtendedReal IntegerPower(ExtendedReal base, std::int32_t n) {
    if (n == 0)
        return 1.0_ext;
    // Negating in unsigned arithmetic keeps n = -2147483648 from overflowing.
    std::uint32_t e = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    ExtendedReal result = 1.0_ext;
    ExtendedReal power = base;
    // For n = 5 (binary 101), result becomes base, then base times base⁴.
    for (;;) {
        if (e & 1u)
            result = result * power;
        e >>= 1;
        if (e == 0)
            break;
        power = power * power;
    }
    if (n < 0)
        result = 1.0_ext / result;
    RaiseFloatingPointFaults();
    return result;
}

ExtendedReal RealPower(ExtendedReal base, ExtendedReal exponent) {
    if (exponent == 0.0_ext)
        return 1.0_ext;
    if (base == 0.0_ext && exponent > 0.0_ext)
        return 0.0_ext;
    if (Trunc(exponent) == exponent && Fabs(exponent) <= Infinity31) {
        return IntegerPower(base, static_cast<std::int32_t>(exponent));
    }
    const ExtendedReal result = exp(exponent * ln(base));
    RaiseFloatingPointFaults();
    return result;
}

}  // namespace talvane
