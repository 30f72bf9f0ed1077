#pragma once
// Comparing a result with a value given to a stated number of significant digits: the result
// (in extended precision) is rounded to as many significant digits as the expected text has,
// trailing zeros included, and the two digit strings must agree. Reference values of the
// distributions are quoted this way, to 16 or 17 significant digits.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <string>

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

inline std::string Rounded(long double value, int digits) {
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                             digits - 1)
                   .ptr;
    return std::string(buffer, end);
}

inline ::testing::AssertionResult MatchesDigits(long double value, const char* expected) {
    const int digits = SignificantDigitCount(expected);
    const std::string got = Rounded(value, digits);
    const std::string want = Rounded(std::strtold(expected, nullptr), digits);
    if (got == want)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected " << expected << " (" << want << "), got " << got;
}

}  // namespace talvane::testing
