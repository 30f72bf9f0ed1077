#pragma once
// The exact decimal value of an 80-bit extended number. Every binary fraction has a finite
// decimal expansion; this one is computed with integer arithmetic only, so no step rounds.

#include <string>

namespace talvane {

// |value| = 0.d1 d2 d3 ... × 10^exponent, where d1 d2 d3 ... are `digits`.
// The first digit is never '0' and the last digit is never '0'; zero has no digits and
// exponent 0.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The exact expansion of a finite value. Throws std::invalid_argument for an infinity or a NaN.
DecimalDigits ExactDecimal(long double value);

// `decimal` rounded to at most `significantDigits` digits, to nearest; a tie goes to the even
// digit. Trailing zeros are dropped again, and a carry past the first digit raises the exponent.
DecimalDigits RoundToSignificantDigits(const DecimalDigits& decimal, int significantDigits);

}  // namespace talvane
