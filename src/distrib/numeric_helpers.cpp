#include "distrib/numeric_helpers.h"

#include <cmath>

#include "distrib/float_faults.h"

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

namespace {

// Decimal digits of a non-negative whole number held exactly in a long double.
std::string WholeDigits(long double whole) {
    if (whole < 1.0L)
        return "0";
    std::string digits;
    while (whole >= 1.0L) {
        const long double digit = std::fmod(whole, 10.0L);
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(digit)));
        whole = (whole - digit) / 10.0L;
    }
    return digits;
}

}  // namespace

std::string FormatReal(long double x) {
    if (std::isnan(x))
        return "NAN";
    if (std::isinf(x))
        return x < 0 ? "-INF" : "INF";
    constexpr long double kScale = 1e12L;
    const bool negative = std::signbit(x);
    long double whole = std::floor(std::fabs(x));
    long double fraction = std::round((std::fabs(x) - whole) * kScale);
    if (fraction >= kScale) {
        whole += 1.0L;
        fraction = 0.0L;
    }
    std::string text = WholeDigits(whole);
    if (fraction > 0.0L) {
        std::string decimals = WholeDigits(fraction);
        decimals.insert(0, 12 - decimals.size(), '0');
        decimals.erase(decimals.find_last_not_of('0') + 1);
        text += "." + decimals;
    }
    if (negative && text != "0")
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
    const long double result = std::exp(exponent * std::log(base));
    RaiseFloatingPointFaults();
    return result;
}

}  // namespace talvane
