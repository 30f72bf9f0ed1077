#pragma once
// The reader that turns the text of an input into a number, one character at a time.

#include <cstdint>
#include <string_view>

namespace talvane {

// base^exponent by repeated multiplication in 32-bit signed integers; 1 for an exponent of 0
// or less. A product beyond the 32-bit range wraps around (two's complement) instead of
// overflowing.
std::int32_t WholePower(std::int32_t base, std::int32_t exponent);

struct NumberReading {
    double value = 0;
    bool accepted = true;
};

// Reads `text` as an optional leading "-", digits and at most one ".", skipping blanks
// (code 32) anywhere. Each character's step is computed in extended precision and the running
// value is stored back as a double, so the result can differ in its last bit from a correctly
// rounded conversion. Digits after the ninth behind the point add nothing. Reading stops at
// the first refused character, and `accepted` is then false. "-" alone gives negative zero.
// Throws std::overflow_error("Floating point overflow") when the running value leaves the
// range of a double.
NumberReading ReadNumber(std::string_view text);

}  // namespace talvane
