/*
 * Turns an input's text into a double, one character at a time. Each step is computed in 80-bit
 * extended precision and stored back as a double, and StoreAsDouble throws when the stored value
 * overflows. WholePower supplies the power of ten that scales each fraction digit. Refused
 * characters stop the loop through the accepted flag.
 */
#include "validation/number_reader.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "extended/extended_real.h"

namespace talvane {

// The static_assert stops the build when ExtendedReal lacks a 64-bit mantissa, because every
// step's rounding depends on that precision.
static_assert(std::numeric_limits<ExtendedReal>::digits == 64,
              "ExtendedReal must be the x87 80-bit extended type: each digit's step is evaluated in "
              "that precision");

namespace {

// The last fraction digit whose power of ten WholePower can form in 32 bits.
constexpr std::int32_t kLastFractionDigit = 9;

// Narrowing to double can give an infinity. That becomes overflow_error instead of being stored.
double StoreAsDouble(ExtendedReal value) {
    const auto stored = static_cast<double>(value);
    if (std::isinf(stored))
        throw std::overflow_error("Floating point overflow");
    return stored;
}

}  // namespace

std::int32_t WholePower(std::int32_t base, std::int32_t exponent) {
    // Unsigned arithmetic wraps by definition; the conversion back to a signed value is modular.
    std::uint32_t product = 1;
    // An exponent of zero or less skips the loop and gives 1. 10^9 is the largest power of ten
    // below 2^31, which is what bounds the fraction digits.
    for (std::int32_t i = 0; i < exponent; ++i)
        product *= static_cast<std::uint32_t>(base);
    return static_cast<std::int32_t>(product);
}

NumberReading ReadNumber(std::string_view text) {
    NumberReading reading;
    bool negative = false;
    bool inFraction = false;
    // The position behind the point, with 1 for tenths.
    std::int32_t fractionDigit = 1;
    for (std::size_t p = 0; p < text.size() && reading.accepted; ++p) {
        const char c = text[p];
        if (c == ' ')
            continue;
        if (c == '-') {
            // A minus counts only as the very first character. " -5" refuses at the minus because
            // the blank comes first, and the value is zeroed.
            if (p == 0) {
                negative = true;
            } else {
                reading.accepted = false;
                reading.value = 0;
            }
        } else if (c == '.') {
            // A second point refuses the text but keeps the value read so far. The loop then stops
            // because accepted is false.
            if (inFraction)
                reading.accepted = false;  // the value read so far stays
            inFraction = true;
            fractionDigit = 1;
        } else if (c >= '0' && c <= '9') {
            const ExtendedReal digit = c - '0';
            if (!inFraction) {
                // Example: "12" reads 0*10+1 = 1, then 1*10+2 = 12, each result stored as a
                // double.
                reading.value = StoreAsDouble(static_cast<ExtendedReal>(reading.value) * 10 + digit);
            } else if (fractionDigit <= kLastFractionDigit) {
                // Example: "0.25" adds 2/10 and then 5/100, with each sum stored back as a double
                // before the next step.
                const ExtendedReal power = WholePower(10, fractionDigit);
                reading.value =
                    StoreAsDouble(static_cast<ExtendedReal>(reading.value) + digit / power);
                ++fractionDigit;
            }
        } else {
            reading.accepted = false;
            reading.value = 0;
        }
    }
    // The sign is applied after the loop, so "-" alone and a refused "-a" both come back as
    // negative zero.
    if (negative)
        reading.value = -reading.value;
    return reading;
}

}  // namespace talvane
