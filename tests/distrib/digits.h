#pragma once
// Comparing a result with a value given to a stated number of significant digits: the result
// (in extended precision) is rounded to as many significant digits as the expected text has,
// trailing zeros included, and the two digit strings must agree. Reference values of the
// distributions are quoted this way, to 16 or 17 significant digits. An expected text without
// a significant digit ("0.0") asks for a zero of its sign.
//
// The result is rounded from its exact decimal expansion (decimal/exact_decimal.h, checked
// against the library's conversion of the x87 long double), to nearest with ties to even as
// std::to_chars rounds, so the comparison is the same on every target.

#include <gtest/gtest.h>

#include <string>

#include "decimal/exact_decimal.h"
#include "extended/extended_real.h"

namespace talvane::testing {

inline int SignificantDigitCount(const std::string& text) {
    std::string mantissa = text.substr(0, text.find_first_of("eE"));
    int count = 0;
    bool leading = true;
    for (char c : mantissa) {
        if (c < '0' || c > '9')
            continue;
        if (leading && c == '0')
            continue;
        leading = false;
        ++count;
    }
    return count;
}

// d.ddd...e<exponent>, with `digits` digits (trailing zeros kept), "-" in front when negative.
inline std::string ScientificText(bool negative, std::string digits, int decimalExponent) {
    return (negative ? "-" : "") + digits.substr(0, 1) + "." + digits.substr(1) + "e" +
           std::to_string(decimalExponent);
}

// The value rounded to `digits` significant digits (at least 1); "0" or "-0" for a zero.
inline std::string Rounded(ExtendedReal value, int digits) {
    const DecimalDigits rounded = RoundToSignificantDigits(ExactDecimal(value), digits);
    if (rounded.digits.empty())
        return rounded.negative ? "-0" : "0";
    std::string padded = rounded.digits;
    padded.resize(static_cast<std::size_t>(digits), '0');
    return ScientificText(rounded.negative, padded, rounded.exponent - 1);
}

// The expected text, which has exactly `digits` significant digits, written as Rounded writes.
inline std::string Normalized(const std::string& text, int digits) {
    const std::size_t e = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, e);
    int exponent = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
    const bool negative = !mantissa.empty() && mantissa[0] == '-';
    if (digits == 0)
        return negative ? "-0" : "0";
    std::string significant;
    int pointPosition = 0;  // digits (leading zeros included) before the point
    bool seenPoint = false;
    for (char c : mantissa) {
        if (c == '.') {
            seenPoint = true;
        } else if (c >= '0' && c <= '9') {
            if (!seenPoint)
                ++pointPosition;
            if (significant.empty() && c == '0') {
                --pointPosition;
                continue;
            }
            significant += c;
        }
    }
    exponent += pointPosition - 1;
    return ScientificText(negative, significant, exponent);
}

inline ::testing::AssertionResult MatchesDigits(ExtendedReal value, const char* expected) {
    const int digits = SignificantDigitCount(expected);
    const std::string want = Normalized(expected, digits);
    if (!IsFinite(value))
        return ::testing::AssertionFailure() << "expected " << expected << ", got a non-finite value";
    const std::string got =
        digits == 0 ? (value == 0 ? (SignBit(value) ? "-0" : "0") : "a non-zero value")
                    : Rounded(value, digits);
    if (got == want)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected " << expected << " (" << want << "), got " << got;
}

}  // namespace talvane::testing
