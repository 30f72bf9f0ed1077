#pragma once
// The exact decimal value of an 80-bit extended number, and the one place where the program
// rounds a decimal digit string. Every binary fraction has a finite decimal expansion; this
// one is computed with integer arithmetic only, so no step rounds until a rounding below is
// asked for. Every text the program makes of a number rounds through here.

#include <string>

#include "extended/extended_real.h"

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
DecimalDigits ExactDecimal(ExtendedReal value);

// How a value exactly halfway between the two candidates rounds.
enum class TieRule {
    ToEven,        // to the candidate whose last digit is even
    AwayFromZero,  // to the candidate of the larger magnitude
};

// `decimal` rounded to nearest at `significantDigits` digits (at least 1). Trailing zeros are
// dropped again, and a carry past the first digit raises the exponent.
DecimalDigits RoundToSignificantDigits(const DecimalDigits& decimal, int significantDigits,
                                       TieRule ties = TieRule::ToEven);

// `decimal` rounded to nearest at the place value 10^-decimals (decimals may be negative or
// zero). A value that rounds to zero has no digits and exponent 0, and keeps its sign.
DecimalDigits RoundToDecimals(const DecimalDigits& decimal, int decimals, TieRule ties);

// The fixed-point digits of `decimal` with exactly `decimals` decimals (no rounding: the
// digits beyond are dropped, so round first): at least one digit before the separator, no
// sign. FixedDigits({false, "125", 1}, 3, '.') is "1.250".
std::string FixedDigits(const DecimalDigits& decimal, int decimals, char decimalSeparator);

// The text that printf's "%.{precision}Lg" and std::to_chars(value, general, precision) give
// for an extended value, in the C locale: rounded to nearest at `precision` significant digits
// (at least 1), ties to even; fixed-point when the decimal exponent X of the rounded value has
// -4 <= X < precision, else d.ddde+XX; trailing zeros and a bare point dropped; "inf", "-inf",
// "nan" and "-nan" for the others. It needs no long double, so it serves every target.
std::string GeneralText(ExtendedReal value, int precision);

}  // namespace talvane
