#pragma once
// ExtendedReal: the 80-bit extended type that the numeric code computes in (a 64-bit
// significand with an explicit integer bit, a 15-bit exponent, round to nearest with ties to
// even). Where the compiler's long double is that type (x86-64 with GCC or Clang, MinGW) it is
// long double; elsewhere (ARM64, WebAssembly), or when the build sets TALVANE_SOFT_EXTENDED,
// it is the software type Extended, which gives the same bits. Code outside src/extended names
// this alias and the functions below, never long double and never a literal with an L suffix,
// so that nothing silently becomes a 128-bit or 64-bit type on another target.
//
// The functions below have the same names for both types. Each has a deleted double overload,
// so that a double is never widened by accident where the code meant the double function.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(TALVANE_SOFT_EXTENDED) && TALVANE_SOFT_EXTENDED
#include "extended/extended.h"
#define TALVANE_EXTENDED_IS_SOFTWARE 1
#else
#define TALVANE_EXTENDED_IS_SOFTWARE 0
#endif

namespace talvane {

#if TALVANE_EXTENDED_IS_SOFTWARE

using ExtendedReal = Extended;

#else

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double is not the x87 80-bit extended type on this target: configure with "
              "-DTALVANE_SOFT_EXTENDED=ON to compute in the software type");

using ExtendedReal = long double;

inline ExtendedReal Sqrt(ExtendedReal x) { return std::sqrt(x); }
inline ExtendedReal Fabs(ExtendedReal x) { return std::fabs(x); }
inline ExtendedReal Trunc(ExtendedReal x) { return std::trunc(x); }
inline ExtendedReal Floor(ExtendedReal x) { return std::floor(x); }
inline ExtendedReal Frexp(ExtendedReal x, int* exponent) { return std::frexp(x, exponent); }
inline ExtendedReal Ldexp(ExtendedReal x, int exponent) { return std::ldexp(x, exponent); }
inline long long Llrint(ExtendedReal x) { return std::llrint(x); }
inline bool IsFinite(ExtendedReal x) { return std::isfinite(x); }
inline bool IsNan(ExtendedReal x) { return std::isnan(x); }
inline bool IsInf(ExtendedReal x) { return std::isinf(x); }
inline bool SignBit(ExtendedReal x) { return std::signbit(x); }
inline bool IsLess(ExtendedReal a, ExtendedReal b) { return std::isless(a, b); }
inline bool IsLessEqual(ExtendedReal a, ExtendedReal b) { return std::islessequal(a, b); }
inline bool IsGreater(ExtendedReal a, ExtendedReal b) { return std::isgreater(a, b); }
inline bool IsGreaterEqual(ExtendedReal a, ExtendedReal b) { return std::isgreaterequal(a, b); }
inline ExtendedReal Fmax(ExtendedReal a, ExtendedReal b) { return std::fmax(a, b); }

#endif

ExtendedReal Sqrt(double) = delete;
ExtendedReal Fabs(double) = delete;
ExtendedReal Trunc(double) = delete;
ExtendedReal Floor(double) = delete;
ExtendedReal Frexp(double, int*) = delete;
ExtendedReal Ldexp(double, int) = delete;
long long Llrint(double) = delete;
bool IsFinite(double) = delete;
bool IsNan(double) = delete;
bool IsInf(double) = delete;
bool SignBit(double) = delete;
ExtendedReal Fmax(double, double) = delete;

// The representation: the significand with its explicit integer bit, and the sign above the
// biased exponent (bias 16383).
struct ExtendedBits {
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
};

constexpr ExtendedBits ExtendedBitsOf(ExtendedReal x) {
#if TALVANE_EXTENDED_IS_SOFTWARE
    return {x.Significand(), x.SignExponent()};
#else
    struct Layout {
        std::uint64_t significand;
        std::uint16_t signExponent;
    };
    const Layout layout = std::bit_cast<Layout>(x);
    return {layout.significand, layout.signExponent};
#endif
}

constexpr ExtendedReal ExtendedFromBits(ExtendedBits bits) {
#if TALVANE_EXTENDED_IS_SOFTWARE
    return Extended::FromBits(bits.significand, bits.signExponent);
#else
    struct Layout {
        std::uint64_t significand;
        std::uint16_t signExponent;
        std::uint16_t padding[3];
    };
    return std::bit_cast<long double>(Layout{bits.significand, bits.signExponent, {0, 0, 0}});
#endif
}

// The literal of the compiler's long double type is the x87 type on x86-64: there a constant's
// bits can be checked against the compiler's own rounding of its decimal text.
inline constexpr bool kLongDoubleIsX87 = std::numeric_limits<long double>::digits == 64 &&
                                         std::numeric_limits<long double>::max_exponent == 16384;

// A constant given by its decimal text and by the bits of the extended value nearest to it.
// The program uses the bits. Where long double is the x87 type, the compiler rounds the
// literal too, and a difference stops the compilation.
consteval ExtendedReal ExtendedConstant(long double literal, std::uint64_t significand,
                                        std::uint16_t signExponent) {
    if constexpr (kLongDoubleIsX87) {
        struct Layout {
            std::uint64_t significand;
            std::uint16_t signExponent;
        };
        const Layout layout = std::bit_cast<Layout>(literal);
        if (layout.significand != significand || layout.signExponent != signExponent)
            throw "the bits given do not match the literal";
    }
    return ExtendedFromBits({significand, signExponent});
}


// 2.5_ext: an extended literal for a value that a double holds exactly, so that the literal
// means the same on every target. Another value does not compile: give it by its bits with
// ExtendedConstant.
consteval ExtendedReal operator""_ext(long double literal) {
    const auto asDouble = static_cast<double>(literal);
    if (static_cast<long double>(asDouble) != literal)
        throw "the literal is not exact in a double: use ExtendedConstant";
    // Exact, for either type (Extended's conversion from double is a constant expression).
    return ExtendedReal(asDouble);
}

}  // namespace talvane
