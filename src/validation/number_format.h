#pragma once
// Fixed-point number formatting for text meant for the user (reports and messages).
//
// A value is first reduced to 18 significant decimal digits, to nearest, from its exact binary
// value; that reduced value is then rounded to the wanted decimals, a first dropped digit of 5
// or more rounding the magnitude up (away from zero). A value that rounds to zero shows no
// minus sign. The result is right-aligned with spaces to the minimum width.

#include <string>
#include <string_view>

#include "extended/extended_real.h"

namespace talvane {

// `value` in fixed point with `decimals` decimals (0 gives no separator), right-aligned to at
// least `width` characters. Throws std::invalid_argument for an infinity, a NaN or a negative
// number of decimals.
std::string FormatFixed(ExtendedReal value, int width, int decimals, char decimalSeparator);

// Expands a C-like format holding exactly one conversion "%W.Df" (W and .D optional; D is 6
// when absent) and any number of "%%", which print one percent sign. Everything else is
// copied unchanged. Throws std::invalid_argument for any other use of '%', or when the
// format holds no conversion or more than one.
std::string FormatNumber(std::string_view format, ExtendedReal value, char decimalSeparator);

}  // namespace talvane
