/*
 * Formats an extended-precision value as fixed-point text. FormatNumber walks a C-like format,
 * copying literal characters and turning "%%" into "%". It hands its single "%W.Df" conversion to
 * FormatFixed. FormatFixed takes the exact decimal digits, reduces them to 18 significant digits,
 * rounds at the wanted decimals and pads on the left. ReadCount parses the width and the decimals,
 * advancing the position the two share.
 */
#include "validation/number_format.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "decimal/exact_decimal.h"
#include "extended/extended_real.h"

namespace talvane {
namespace {

// Significant digits kept before the value is rounded to its decimals.
constexpr int kSignificantDigits = 18;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the digits at `pos` as a small whole number; -1 when there are none.
int ReadCount(std::string_view format, std::size_t& pos) {
    // pos is left where it is when no digit follows, so the caller still sees the '.' or 'f' at
    // that spot.
    if (pos >= format.size() || !IsDigit(format[pos]))
        return -1;
    int count = 0;
    while (pos < format.size() && IsDigit(format[pos])) {
        count = count * 10 + (format[pos] - '0');
        // The cap is checked after every digit, so a long run of digits throws as soon as it
        // passes 9999 and the int never overflows.
        if (count > 9999)
            throw std::invalid_argument("FormatNumber: width or decimals too large");
        ++pos;
    }
    return count;
}

}  // namespace

std::string FormatFixed(ExtendedReal value, int width, int decimals, char decimalSeparator) {
    if (!IsFinite(value))
        throw std::invalid_argument("a result is not a finite number, which the report cannot show");
    if (decimals < 0)
        throw std::invalid_argument("FormatFixed: negative number of decimals");

    // Reduced to 18 significant digits, then rounded at the last decimal, a first dropped
    // digit of 5 or more rounding the magnitude up.
    const DecimalDigits reduced = RoundToSignificantDigits(ExactDecimal(value), kSignificantDigits);
    const DecimalDigits rounded = RoundToDecimals(reduced, decimals, TieRule::AwayFromZero);
    std::string text;
    // The minus is written only when the rounded value kept digits, the case the sign rule for
    // zero relies on.
    if (rounded.negative && !rounded.digits.empty())
        text += '-';
    text += FixedDigits(rounded, decimals, decimalSeparator);
    // Width only pads and never cuts. "1.5" at width 6 becomes "   1.5", while "12.345" at width 3
    // comes back whole.
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    }
    return text;
}

std::string FormatNumber(std::string_view format, ExtendedReal value, char decimalSeparator) {
    std::string text;
    int conversions = 0;
    for (std::size_t pos = 0; pos < format.size();) {
        const char c = format[pos++];
        if (c != '%') {
            text += c;
            continue;
        }
        // "%%" yields one percent sign and starts no conversion.
        if (pos < format.size() && format[pos] == '%') {
            text += '%';
            ++pos;
            continue;
        }
        const int width = ReadCount(format, pos);
        // Decimals default to 6 as in printf. A '.' with no digits after it, as in "%5.f", gives 0
        // decimals.
        int decimals = 6;
        if (pos < format.size() && format[pos] == '.') {
            ++pos;
            decimals = ReadCount(format, pos);
            if (decimals < 0)
                decimals = 0;
        }
        if (pos >= format.size() || format[pos] != 'f') {
            throw std::invalid_argument("FormatNumber: unsupported conversion in \"" +
                                        std::string(format) + "\"");
        }
        ++pos;
        // The second conversion throws even though the first is already in text, so a partial
        // result is never returned.
        if (++conversions > 1) {
            throw std::invalid_argument("FormatNumber: more than one conversion in \"" +
                                        std::string(format) + "\"");
        }
        // Example: "%8.2f" with 3.14159 reads width 8 and decimals 2, and appends "    3.14".
        text += FormatFixed(value, width, decimals, decimalSeparator);
    }
    // A format without a conversion throws, so the value is always part of a returned result.
    if (conversions == 0) {
        throw std::invalid_argument("FormatNumber: no conversion in \"" + std::string(format) +
                                    "\"");
    }
    return text;
}

}  // namespace talvane
