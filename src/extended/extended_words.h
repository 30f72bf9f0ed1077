#pragma once
// The two-word (128-bit) integer arithmetic under Extended's operations, in 64-bit words: plain
// 64-bit integers rather than unsigned __int128, because WebAssembly has no 128-bit shifts or
// products and its compilers call library routines for them.

#include <bit>
#include <cstdint>

namespace talvane::extended_words {

using u64 = std::uint64_t;

// A 128-bit number as two words: hi * 2^64 + lo.
struct Wide {
    u64 hi;
    u64 lo;
};

// The full product of two 64-bit numbers from 32-bit halves: the four partial products and the
// carries of their middle sum.
inline Wide Multiply64Portable(u64 a, u64 b) {
    const u64 aLo = a & 0xffffffffu;
    const u64 aHi = a >> 32;
    const u64 bLo = b & 0xffffffffu;
    const u64 bHi = b >> 32;
    const u64 low = aLo * bLo;
    const u64 middle1 = aHi * bLo;
    const u64 middle2 = aLo * bHi;
    const u64 high = aHi * bHi;
    const u64 middle = (low >> 32) + (middle1 & 0xffffffffu) + (middle2 & 0xffffffffu);
    return {high + (middle1 >> 32) + (middle2 >> 32) + (middle >> 32),
            (middle << 32) | (low & 0xffffffffu)};
}

// The full product of two 64-bit numbers, by the hardware's 64 x 64 -> 128-bit multiply where
// there is one.
inline Wide Multiply64(u64 a, u64 b) {
#if defined(__SIZEOF_INT128__) && (defined(__x86_64__) || defined(__aarch64__))
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return {static_cast<u64>(p >> 64), static_cast<u64>(p)};
#else
    return Multiply64Portable(a, b);
#endif
}

// x >> n (n >= 0) with every bit shifted out ORed into bit 0 (the sticky bit).
inline Wide ShiftRightJam(Wide x, int n) {
    if (n == 0)
        return x;
    if (n < 64)
        return {x.hi >> n, (x.hi << (64 - n)) | (x.lo >> n) | ((x.lo << (64 - n)) != 0 ? 1 : 0)};
    if (n == 64)
        return {0, x.hi | (x.lo != 0 ? 1 : 0)};
    if (n < 128)
        return {0, (x.hi >> (n - 64)) | (((x.hi << (128 - n)) | x.lo) != 0 ? 1 : 0)};
    return {0, (x.hi | x.lo) != 0 ? u64{1} : u64{0}};
}

// Shifts a non-zero x left until bit 127 is set; returns the shift.
inline int NormalizeWide(Wide& x) {
    if (x.hi == 0) {
        const int shift = std::countl_zero(x.lo);
        x = {x.lo << shift, 0};
        return 64 + shift;
    }
    const int shift = std::countl_zero(x.hi);
    x.hi = (x.hi << shift) | ((x.lo >> 1) >> (63 - shift));  // no branch, no shift by 64
    x.lo <<= shift;
    return shift;
}

// Knuth's algorithm D for a 128-bit dividend (u1, u0) and a 64-bit divisor v with its top bit set,
// u1 < v, in base 2^32 (the two-digit quotient of Hacker's Delight's divlu). Each digit's
// estimate from the leading digits is at most two too large, so each correction runs at most
// twice. Returns the quotient; the remainder goes to *r.
inline u64 DivideNormalized(u64 u1, u64 u0, u64 v, u64* r) {
    constexpr u64 b = u64{1} << 32;
    const u64 vn1 = v >> 32;
    const u64 vn0 = v & 0xffffffffu;
    const u64 un1 = u0 >> 32;
    const u64 un0 = u0 & 0xffffffffu;
    u64 q1 = u1 / vn1;
    u64 rhat = u1 - q1 * vn1;
    while (q1 >= b || q1 * vn0 > b * rhat + un1) {
        --q1;
        rhat += vn1;
        if (rhat >= b)
            break;
    }
    const u64 un21 = u1 * b + un1 - q1 * v;  // modulo 2^64: the true value is below v
    u64 q0 = un21 / vn1;
    rhat = un21 - q0 * vn1;
    while (q0 >= b || q0 * vn0 > b * rhat + un0) {
        --q0;
        rhat += vn1;
        if (rhat >= b)
            break;
    }
    *r = un21 * b + un0 - q0 * v;
    return q1 * b + q0;
}

}  // namespace talvane::extended_words
