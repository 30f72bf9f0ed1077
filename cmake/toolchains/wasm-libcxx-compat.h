// What the project takes from the C++20 library and Emscripten 3.1.6's libc++ (13) lacks:
// std::bit_cast, and std::to_chars / std::from_chars for double. The WebAssembly toolchain file
// (wasm-emscripten.cmake) includes this header in front of every source; a libc++ that has them
// gets nothing from it.
//
// The conversions rest on musl's snprintf and strtod, which are exact (correctly rounded from
// every digit), and give the results that the standard defines by printf and strtod in the "C"
// locale (the only locale there), with from_chars's own rules on top: no leading blanks, no
// "+", no hexadecimal, the value left alone and result_out_of_range when the decimal value is
// not zero but rounds to zero or beyond the largest double. Only the forms the project calls
// are given (shortest; a format with a precision; reading the general format), so any other
// call fails to compile rather than run something untested. libcxx_compat_check.cpp in
// tests/web checks them against the build machine's libstdc++ on edge and random values.

#pragma once

// The project is C++20; a library built with an older standard (GoogleTest) gets nothing.
#if __cplusplus >= 202002L
#include <version>
#endif

#if __cplusplus >= 202002L && defined(_LIBCPP_VERSION)

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
#include <bit>
namespace std {
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
             is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if _LIBCPP_VERSION < 200000  // from_chars for double came with libc++ 20, to_chars with 14
#include <charconv>
#include <system_error>

namespace talvane_libcxx_compat {

inline std::to_chars_result CopyOut(char* first, char* last, const std::string& text) {
    if (text.size() > static_cast<std::size_t>(last - first))
        return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

// printf of one double with a precision, in full.
inline std::string Printed(const char* format, int precision, double value) {
    const int size = std::snprintf(nullptr, 0, format, precision, value);
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, precision, value);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

// |value| = d.ddd × 10^exponent with `count` significant digits (a positive, finite value):
// `mantissa` holds the digits as an integer.
struct Digits {
    std::uint64_t mantissa = 0;
    int count = 0;
    int exponent = 0;
};

inline std::uint64_t Power10(int n) {
    std::uint64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

inline std::string DigitText(const Digits& d) {
    std::string text = std::to_string(d.mantissa);
    return text.substr(0, 1) + (d.count > 1 ? "." + text.substr(1) : "") + "e" +
           std::to_string(d.exponent);
}

inline double ReadBack(const Digits& d) {
    return std::strtod(DigitText(d).c_str(), nullptr);
}

// The shortest digits that read back as `value` (positive, finite); among several of that
// length the nearest, as printf rounds. At `count` digits the nearest decimal is the one to
// try, and where it misses (beside a power of two, where the gap below is half the gap above)
// the decimal on the other side of the value may still read back.
inline Digits ShortestDigits(double value) {
    for (int count = 1; count <= 17; ++count) {
        const std::string e = Printed("%.*e", count - 1, value);
        Digits d;
        d.count = count;
        const std::size_t ePos = e.find('e');
        for (std::size_t i = 0; i < ePos; ++i) {
            if (e[i] != '.')
                d.mantissa = d.mantissa * 10 + static_cast<std::uint64_t>(e[i] - '0');
        }
        d.exponent = std::atoi(e.c_str() + ePos + 1);
        const double back = ReadBack(d);
        if (back == value)
            return d;
        Digits other = d;
        if (back < value) {
            if (++other.mantissa == Power10(count)) {
                other.mantissa = Power10(count - 1);
                ++other.exponent;
            }
        } else {
            if (--other.mantissa < Power10(count - 1)) {
                other.mantissa = Power10(count) - 1;
                --other.exponent;
            }
        }
        if (ReadBack(other) == value)
            return other;
    }
    // 17 digits always read back; not reached.
    return Digits{};
}

// The shortest text of `value` as std::to_chars(first, last, value) makes it: the fewer
// characters of the fixed and the scientific forms of the shortest digits, fixed on a tie; a
// whole number in fixed form has all its digits.
inline std::string ShortestText(double value) {
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isinf(value))
        return sign + "inf";
    if (value == 0)
        return sign + "0";
    const Digits d = ShortestDigits(std::fabs(value));
    const std::string digits = std::to_string(d.mantissa);
    const int x = d.exponent;

    std::string scientific = digits.substr(0, 1);
    if (d.count > 1)
        scientific += "." + digits.substr(1);
    const int magnitude = x < 0 ? -x : x;
    scientific += std::string(x < 0 ? "e-" : "e+") + (magnitude < 10 ? "0" : "") +
                  std::to_string(magnitude);

    std::string fixed;
    if (x < 0) {
        fixed = "0." + std::string(static_cast<std::size_t>(-x - 1), '0') + digits;
    } else if (d.count <= x + 1) {
        // A whole number: printf's digits, which are exact (2^55 is 36028797018963968, not the
        // shortest digits padded with zeros, 36028797018963970); as long, either way.
        fixed = Printed("%.*f", 0, std::fabs(value));
    } else {
        fixed = digits.substr(0, static_cast<std::size_t>(x + 1)) + "." +
                digits.substr(static_cast<std::size_t>(x + 1));
    }
    return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

inline bool SameLetters(const char* text, const char* last, const char* lower) {
    for (; *lower != '\0'; ++text, ++lower) {
        if (text == last || (*text | 0x20) != *lower)
            return false;
    }
    return true;
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace talvane_libcxx_compat

namespace std {

#if _LIBCPP_VERSION < 14000
inline to_chars_result to_chars(char* first, char* last, double value) {
    return talvane_libcxx_compat::CopyOut(first, last,
                                          talvane_libcxx_compat::ShortestText(value));
}

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision) {
    const char* printfFormat = format == chars_format::fixed        ? "%.*f"
                               : format == chars_format::scientific ? "%.*e"
                               : format == chars_format::general    ? "%.*g"
                                                                    : nullptr;
    if (printfFormat == nullptr)  // hexadecimal: not needed, not given
        return {first, errc::invalid_argument};
    return talvane_libcxx_compat::CopyOut(
        first, last, talvane_libcxx_compat::Printed(printfFormat, precision, value));
}
#endif

// Reads the general format only (the default); any other is refused as invalid.
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format format = chars_format::general) {
    using talvane_libcxx_compat::IsDigit;
    using talvane_libcxx_compat::SameLetters;
    if (format != chars_format::general)
        return {first, errc::invalid_argument};
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative)
        ++p;
    if (SameLetters(p, last, "inf")) {
        p += SameLetters(p, last, "infinity") ? 8 : 3;
        value = negative ? -numeric_limits<double>::infinity() : numeric_limits<double>::infinity();
        return {p, errc()};
    }
    if (SameLetters(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (IsDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') ||
                                 *q == '_'))
                ++q;
            if (q != last && *q == ')')
                p = q + 1;
        }
        value = copysign(numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);
        return {p, errc()};
    }
    bool anyDigit = false, nonZero = false;
    for (; p != last && IsDigit(*p); ++p) {
        anyDigit = true;
        nonZero = nonZero || *p != '0';
    }
    if (p != last && *p == '.') {
        ++p;
        for (; p != last && IsDigit(*p); ++p) {
            anyDigit = true;
            nonZero = nonZero || *p != '0';
        }
    }
    if (!anyDigit)
        return {first, errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-'))
            ++q;
        if (q != last && IsDigit(*q)) {
            while (q != last && IsDigit(*q))
                ++q;
            p = q;
        }
    }
    const double read = strtod(string(first, p).c_str(), nullptr);
    if (isinf(read) || (read == 0 && nonZero))
        return {p, errc::result_out_of_range};
    value = read;
    return {p, errc()};
}

}  // namespace std

#endif  // no floating-point charconv

#endif  // C++20 with libc++
