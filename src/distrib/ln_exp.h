// Correctly rounded natural logarithm and exponential for the x87
// double-extended format (ExtendedReal: long double on x86-64, where it has a 64-bit significand,
// or the software type elsewhere).
//
// Both functions return the exact result rounded to nearest, ties to even,
// for every argument, using only IEEE basic operations and integer
// arithmetic, so the result does not depend on the CPU's transcendental
// instructions. They assume the default floating-point environment:
// round-to-nearest and x87 precision control set to 64 bits.
//
// Special cases and floating-point exception flags follow glibc's logl/expl:
//   ln(+-0) = -inf (FE_DIVBYZERO), ln(x < 0) = NaN (FE_INVALID),
//   ln(+inf) = +inf, ln(NaN) = NaN, ln(1) = +0;
//   exp(+inf) = +inf, exp(-inf) = +0, exp(NaN) = NaN, exp(0) = 1,
//   overflow gives +inf with FE_OVERFLOW, results below the normal range are
//   correctly rounded subnormals or +0 (with FE_UNDERFLOW).
#pragma once

#include <cstdint>

#include "extended/extended_real.h"

namespace talvane {

ExtendedReal ln(ExtendedReal x);
ExtendedReal exp(ExtendedReal x);

namespace detail {

// Result of an accurate-path evaluation. `decided` is false if the error
// bound of the path did not allow the rounding to be certified (not expected
// to happen for any argument; reported so that tests can assert it).
struct AccurateResult {
    ExtendedReal value;
    bool decided;
};

// The accurate (multi-word) paths on their own. For arguments outside their
// working range (non-finite; ln: x <= 0; exp: |x| < 2^-65, x > 11357 or
// x < -11400) they return the public function's value with decided = true.
AccurateResult LnAccurate(ExtendedReal x);
AccurateResult ExpAccurate(ExtendedReal x);

// The fixed-point evaluations on 128-bit fractions on their own (the first path of ln and exp
// where ExtendedReal is the software type), for the same arguments as the fast paths below;
// other arguments give the public function's value with decided = true. decided is false when
// their error bound does not allow the rounding to be certified (then ln and exp take the
// accurate paths).
AccurateResult LnShort(ExtendedReal x);
AccurateResult ExpShort(ExtendedReal x);

// The fast paths on their own, for finite x > 0 (ln) and 2^-65 <= |x| <= 11355
// (exp). Return true and store the result when the rounding test passes;
// return false when the result would be handed to the accurate path.
bool LnFast(ExtendedReal x, ExtendedReal* result);
bool ExpFast(ExtendedReal x, ExtendedReal* result);

// Number of times ln/exp fell back from the fast to the accurate path since
// program start (all threads).
std::uint64_t LnFallbackCount();
std::uint64_t ExpFallbackCount();

}  // namespace detail
}  // namespace talvane
