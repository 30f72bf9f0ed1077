#include "validation/number_format.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "validation/exact_decimal.h"

namespace talvane {
namespace {

// Significant digits kept before the value is rounded to its decimals.
constexpr int kSignificantDigits = 18;

// Adds one to a string of decimal digits; "" counts as 0.
void IncrementDigits(std::string& digits) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') {
        digits[i - 1] = '0';
        --i;
    }
    if (i == 0) {
        digits.insert(digits.begin(), '1');
    } else {
        ++digits[i - 1];
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the digits at `pos` as a small whole number; -1 when there are none.
int ReadCount(std::string_view format, std::size_t& pos) {
    if (pos >= format.size() || !IsDigit(format[pos]))
        return -1;
    int count = 0;
    while (pos < format.size() && IsDigit(format[pos])) {
        count = count * 10 + (format[pos] - '0');
        if (count > 9999)
            throw std::invalid_argument("FormatNumber: width or decimals too large");
        ++pos;
    }
    return count;
}

}  // namespace

std::string FormatFixed(long double value, int width, int decimals, char decimalSeparator) {
    if (!std::isfinite(value))
        throw std::invalid_argument("FormatFixed: value is not finite");
    if (decimals < 0)
        throw std::invalid_argument("FormatFixed: negative number of decimals");

    const DecimalDigits reduced = RoundToSignificantDigits(ExactDecimal(value), kSignificantDigits);

    // scaled = |reduced| × 10^decimals, rounded to a whole number: the digits with a place
    // value of 10^-decimals or more are kept, and the first dropped digit decides the rounding.
    const std::int64_t kept = static_cast<std::int64_t>(reduced.exponent) + decimals;
    std::string scaled;
    if (kept > 0) {
        const auto keptDigits = static_cast<std::size_t>(kept);
        scaled = reduced.digits.substr(0, keptDigits);
        scaled.append(keptDigits - scaled.size(), '0');
        if (keptDigits < reduced.digits.size() && reduced.digits[keptDigits] >= '5') {
            IncrementDigits(scaled);
        }
    } else if (kept == 0 && !reduced.digits.empty() && reduced.digits[0] >= '5') {
        scaled = "1";
    }
    const bool isZero = scaled.find_first_not_of('0') == std::string::npos;

    const auto fractionLength = static_cast<std::size_t>(decimals);
    if (scaled.size() < fractionLength + 1) {
        scaled.insert(0, fractionLength + 1 - scaled.size(), '0');
    }
    std::string text;
    if (reduced.negative && !isZero)
        text += '-';
    text.append(scaled, 0, scaled.size() - fractionLength);
    if (decimals > 0) {
        text += decimalSeparator;
        text.append(scaled, scaled.size() - fractionLength);
    }
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    }
    return text;
}

std::string FormatNumber(std::string_view format, long double value, char decimalSeparator) {
    std::string text;
    int conversions = 0;
    for (std::size_t pos = 0; pos < format.size();) {
        const char c = format[pos++];
        if (c != '%') {
            text += c;
            continue;
        }
        if (pos < format.size() && format[pos] == '%') {
            text += '%';
            ++pos;
            continue;
        }
        const int width = ReadCount(format, pos);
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
        if (++conversions > 1) {
            throw std::invalid_argument("FormatNumber: more than one conversion in \"" +
                                        std::string(format) + "\"");
        }
        text += FormatFixed(value, width, decimals, decimalSeparator);
    }
    if (conversions == 0) {
        throw std::invalid_argument("FormatNumber: no conversion in \"" + std::string(format) +
                                    "\"");
    }
    return text;
}

}  // namespace talvane
