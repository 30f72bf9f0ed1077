#pragma once
// Small numeric routines shared by the distributions. All in extended precision.

#include <cstdint>
#include <limits>
#include <string>

#include "extended/extended_real.h"

namespace talvane {

static_assert(std::numeric_limits<ExtendedReal>::digits == 64,
              "ExtendedReal must be the x87 80-bit extended type: the distributions' results are "
              "defined in that precision");

// The absolute tolerance of NearlyEqual and of the iterative methods: 5e-12.
inline constexpr ExtendedReal Tolerance = ExtendedConstant(5e-12L, 0xafebff0bcb24aaff, 0x3fd9);

// The number that stands for infinity in the distributions: 2^31 - 1.
inline constexpr ExtendedReal Infinity31 = 2147483647.0_ext;

// |a - b| < 5e-12, compared strictly; false when either is NaN.
bool NearlyEqual(ExtendedReal a, ExtendedReal b);

// x lies within 5e-12 of an integer, and |x| < 2147483647.
bool IsWholeNumber(ExtendedReal x);

// x in the pattern "0.############": at most twelve decimals, trailing zeros and a bare
// point dropped, a leading minus for negative values ("0", "1", "-2147483647", "0.5").
std::string FormatReal(ExtendedReal x);

// base^n by squaring; 1 for n = 0 (0 included). A zero base with a negative exponent is a
// division by zero, raised as FloatingPointError.
ExtendedReal IntegerPower(ExtendedReal base, std::int32_t n);

// base^exponent: 1 for a zero exponent, 0 for a zero base and positive exponent, IntegerPower
// for a whole exponent within 32 bits, else exp(exponent * ln(base)). A negative base there,
// or a zero base with a negative exponent, raises FloatingPointError.
ExtendedReal RealPower(ExtendedReal base, ExtendedReal exponent);

}  // namespace talvane
