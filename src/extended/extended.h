#pragma once
// Extended: the x87 80-bit extended type in software, for targets whose long double is
// another type (ARM64, WebAssembly, MSVC). It gives the bits the x87 gives in its default
// environment (round to nearest with ties to even, 64-bit precision, every exception masked):
// the same results, the same NaNs, the same sticky flags.
//
// The representation is the x87 one, in the order it has in memory: a 64-bit significand with
// an explicit integer bit, then the sign above the 15-bit biased exponent (bias 16383). A value
// is canonical when its integer bit is set exactly when the exponent field is not zero (zeros
// and denormals have it clear, normals, infinities and NaNs set). Every operation returns a
// canonical value. The x87 rejects the other encodings of a non-zero exponent field (unnormals,
// pseudo-infinities, pseudo-NaNs) as an invalid operand, and so do these operations; a
// pseudo-denormal (exponent field 0, integer bit set) counts, as on the x87, as a denormal of
// the same value.
//
// The flags are sticky and per thread, raised exactly when the x87 raises them: tininess is
// judged after rounding, and underflow is raised only for a tiny result that is also inexact.

#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "extended/extended_words.h"

namespace talvane {

// The exception flags, as bits of the mask that ExtendedFlags() returns.
enum ExtendedFlag : unsigned {
    kExtendedInvalid = 1u << 0,
    kExtendedDivideByZero = 1u << 1,
    kExtendedOverflow = 1u << 2,
    kExtendedUnderflow = 1u << 3,
    kExtendedInexact = 1u << 4,
};
inline constexpr unsigned kExtendedAllFlags = 0x1f;

// The flags raised on this thread since they were last cleared.
inline unsigned ExtendedFlags();
// Clears the flags of the mask (on this thread).
void ClearExtendedFlags(unsigned mask = kExtendedAllFlags);
// Raises the flags of the mask (on this thread), as an operation would.
void RaiseExtendedFlags(unsigned mask);

class Extended {
  public:
    // Uninitialized, as a long double is; Extended{} is +0.
    Extended() = default;

    // Exact. An SNaN becomes the QNaN of the same payload and raises invalid, as fld does; in a
    // constant expression no flag is raised.
    constexpr Extended(double value);
    constexpr Extended(float value);

    // Exact: every one of these fits in 64 bits of significand. Zero is +0.
    constexpr Extended(int value) : Extended(FromSigned(value)) {}
    constexpr Extended(long value) : Extended(FromSigned(value)) {}
    constexpr Extended(long long value) : Extended(FromSigned(value)) {}
    constexpr Extended(unsigned value) : Extended(FromUnsigned(value, false)) {}
    constexpr Extended(unsigned long value) : Extended(FromUnsigned(value, false)) {}
    constexpr Extended(unsigned long long value) : Extended(FromUnsigned(value, false)) {}

    static constexpr Extended FromBits(std::uint64_t significand, std::uint16_t signExponent) {
        Extended x;
        x.significand_ = significand;
        x.signExponent_ = signExponent;
        return x;
    }
    constexpr std::uint64_t Significand() const { return significand_; }
    constexpr std::uint16_t SignExponent() const { return signExponent_; }

    // Rounded to nearest, ties to even, with overflow, underflow (tininess after rounding) and
    // inexact as fstp raises them; a NaN keeps its sign and the top of its payload, quieted (an
    // SNaN raises invalid).
    explicit operator double() const;
    explicit operator float() const;

    // Truncation toward zero, as a C++ cast compiles on x86-64 GCC: a fractional value raises
    // inexact; a NaN, an infinity or a value whose truncation does not fit raises invalid and
    // gives the "integer indefinite", the most negative value of the width (INT_MIN for int,
    // INT64_MIN for the 64-bit types).
    explicit operator int() const;
    explicit operator long() const;
    explicit operator long long() const;
    // The unsigned casts are the code GCC emits for them on x86-64. A 32-bit unsigned is the low
    // half of the 64-bit truncation (so -1.5 gives 0xffffffff, and a value the 64-bit cast
    // refuses gives 0 with invalid). A 64-bit unsigned is exact for the values in [0, 2^64);
    // from 2^63 on it is the 64-bit truncation of x - 2^63 with the top bit flipped, so 2^64 and
    // above give 0 with invalid (and inexact when that subtraction rounds); below 2^63 it is the
    // 64-bit truncation, so a negative value down to -2^63 gives its two's complement, and one
    // below -2^63, -infinity or a NaN gives 0x8000000000000000 with invalid (the compare before
    // the conversion signals, as fcomi does, which adds nothing to that invalid).
    explicit operator unsigned() const;
    explicit operator unsigned long() const;
    explicit operator unsigned long long() const;

#if defined(__x86_64__) && defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64
    // The x87 long double with the same bits (x86-64 only, for tests and constants).
    constexpr explicit Extended(long double value)
        : Extended(FromBits(std::bit_cast<LongDoubleBits>(value).significand,
                            std::bit_cast<LongDoubleBits>(value).signExponent)) {}
    constexpr explicit operator long double() const {
        return std::bit_cast<long double>(LongDoubleImage{significand_, signExponent_, {}});
    }
#endif

    // Correctly rounded, with the x87's flags and NaN propagation: an SNaN operand raises
    // invalid; of two NaNs a QNaN wins over an SNaN, then the larger significand, then the
    // positive sign; the NaN returned is quiet. An invalid operation gives the real indefinite
    // (sign set, exponent all ones, significand 0xc000000000000000).
    friend inline Extended operator+(Extended a, Extended b);
    friend inline Extended operator-(Extended a, Extended b);
    friend inline Extended operator*(Extended a, Extended b);
    friend inline Extended operator/(Extended a, Extended b);
    // Flips the sign bit only (fchs): no flag, NaNs included.
    friend constexpr Extended operator-(Extended a) {
        return FromBits(a.significand_, static_cast<std::uint16_t>(a.signExponent_ ^ 0x8000u));
    }
    friend constexpr Extended operator+(Extended a) {
        return a;
    }

    Extended& operator+=(Extended b) {
        return *this = *this + b;
    }
    Extended& operator-=(Extended b) {
        return *this = *this - b;
    }
    Extended& operator*=(Extended b) {
        return *this = *this * b;
    }
    Extended& operator/=(Extended b) {
        return *this = *this / b;
    }

    // As GCC compiles them for long double: == and != are quiet (fucomi: invalid only for an
    // SNaN), < <= > >= signal (fcomi: invalid for any NaN). A NaN is unordered with everything:
    // != is then true, the others false. +0 equals -0.
    friend inline bool operator==(Extended a, Extended b);
    friend inline bool operator!=(Extended a, Extended b);
    friend inline bool operator<(Extended a, Extended b);
    friend inline bool operator<=(Extended a, Extended b);
    friend inline bool operator>(Extended a, Extended b);
    friend inline bool operator>=(Extended a, Extended b);

  private:
    // A long double's bytes: its six bytes of padding are read as padding, and written as
    // zeros.
    struct LongDoubleBits {
        std::uint64_t significand;
        std::uint16_t signExponent;
    };
    struct LongDoubleImage {
        std::uint64_t significand;
        std::uint16_t signExponent;
        std::uint16_t padding[3];
    };

    static constexpr Extended FromSigned(long long value) {
        const auto magnitude = value < 0 ? 0 - static_cast<unsigned long long>(value)
                                         : static_cast<unsigned long long>(value);
        return FromUnsigned(magnitude, value < 0);
    }
    static constexpr Extended FromUnsigned(unsigned long long magnitude, bool negative) {
        const std::uint16_t sign = negative ? 0x8000 : 0;
        if (magnitude == 0)
            return FromBits(0, sign);
        const int shift = std::countl_zero(magnitude);
        return FromBits(magnitude << shift,
                        static_cast<std::uint16_t>(sign | (16383 + 63 - shift)));
    }
    // A double or float given by its sign, biased exponent and fraction field.
    static constexpr Extended FromBinary(bool negative, int biased, std::uint64_t fraction,
                                         int fractionBits, int bias);

    std::uint64_t significand_;
    std::uint16_t signExponent_;
};

static_assert(std::is_trivially_copyable_v<Extended> && std::is_standard_layout_v<Extended>);
static_assert(sizeof(Extended) == 16, "the layout of the x87 long double in memory");

// Correctly rounded square root: -0 for -0, invalid for anything else below zero.
Extended Sqrt(Extended x);

// Quiet comparisons (fucomi, as std::isless and the others): invalid only for an SNaN; false
// when either is a NaN, except IsUnordered.
bool IsLess(Extended a, Extended b);
bool IsLessEqual(Extended a, Extended b);
bool IsGreater(Extended a, Extended b);
bool IsGreaterEqual(Extended a, Extended b);
bool IsUnordered(Extended a, Extended b);

// std::llrint: to nearest, ties to even; inexact when x is not whole; invalid and INT64_MIN for a
// NaN, an infinity or a result out of range.
long long Llrint(Extended x);

// std::trunc, std::floor, std::ceil as GCC compiles them (frndint): the sign of a zero result
// is kept, inexact is raised when x is not whole, an SNaN is quieted with invalid.
Extended Trunc(Extended x);
Extended Floor(Extended x);
Extended Ceil(Extended x);

// std::frexp: a significand in [0.5, 1) with the sign of x, and x's exponent; a zero, an
// infinity or a NaN comes back with exponent 0 (an SNaN quieted, raising invalid).
Extended Frexp(Extended x, int* exponent);
// std::ldexp: x * 2^exponent, rounded once (into the denormals too), with overflow, underflow
// and inexact; an SNaN is quieted with invalid.
Extended Ldexp(Extended x, int exponent);
// glibc's fmaxl(a, b): the larger; b when they compare equal; the other when one is a quiet NaN;
// a + b when both are NaNs or one is an SNaN. (GCC takes std::fmax as commutative and may swap
// its operands, so which of +0 and -0 std::fmax(+0, -0) gives depends on the compiled code.)
Extended Fmax(Extended a, Extended b);

// These are quiet for a quiet NaN but, as GCC's code for std::isnan, std::isinf and
// std::isfinite (an fucomi), raise invalid for an SNaN.
bool IsFinite(Extended x);
bool IsNan(Extended x);
bool IsInf(Extended x);

// Bit operations: no flag for any operand.
constexpr bool SignBit(Extended x) {
    return (x.SignExponent() & 0x8000u) != 0;
}
constexpr Extended Fabs(Extended x) {
    return Extended::FromBits(x.Significand(),
                              static_cast<std::uint16_t>(x.SignExponent() & 0x7fffu));
}
constexpr Extended CopySign(Extended magnitude, Extended sign) {
    return Extended::FromBits(magnitude.Significand(),
                              static_cast<std::uint16_t>((magnitude.SignExponent() & 0x7fffu) |
                                                         (sign.SignExponent() & 0x8000u)));
}

// ---------------------------------------------------------------------------------------------
// The operations' common case inline: + - * and the comparisons of two normal operands whose
// result is normal, rounded here; every other case (zeros, denormals, infinities, NaNs,
// unsupported encodings, results that leave the normal range or may, a sum whose operands'
// exponents lie 64 or more apart, a difference that cancels a whole word) goes to the general
// operation in extended.cpp, which handles every operand. Both give the same bits and flags.

namespace extended_internal {

// The flags of this thread, as ExtendedFlags() returns them.
extern constinit thread_local unsigned t_flags;

// The general operations, for every operand.
Extended AddGeneral(Extended a, Extended b, bool subtract);
Extended MultiplyGeneral(Extended a, Extended b);
Extended DivideGeneral(Extended a, Extended b);
// -1, 0, 1, or 2 for unordered, with the flags of fcomi (signaling) or fucomi.
int CompareGeneral(Extended a, Extended b, bool signaling);

inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

// Whether the exponent field is that of a normal number (1 .. 0x7ffe) and the integer bit set.
inline bool IsNormal(unsigned field, std::uint64_t significand) {
    return field - 1 < 0x7ffeu && (significand & kIntegerBit) != 0;
}

// Rounds hi + lo / 2^64 (hi with its top bit set) to nearest, ties to even, at a biased
// exponent in 1 .. 0x7ffd (a carry out of the significand then stays finite), and raises
// inexact when lo is not zero.
inline Extended RoundNormal(unsigned sign, int exponent, std::uint64_t hi, std::uint64_t lo) {
    hi += static_cast<std::uint64_t>(lo > kIntegerBit) |
          (static_cast<std::uint64_t>(lo == kIntegerBit) & hi);
    const unsigned carry = hi == 0 ? 1u : 0u;  // all ones rounded up: the next power of two
    hi |= static_cast<std::uint64_t>(carry) << 63;
    if (lo != 0)
        t_flags |= kExtendedInexact;
    return Extended::FromBits(hi, static_cast<std::uint16_t>(sign | (exponent + carry)));
}

// a + b, or a - b when flip is 0x8000. With |a| >= |b| (swapped if not) and the exponents d < 64
// apart, b's significand shifted right by d fits in two words exactly: the sum or difference is
// exact in 128 bits (129 for a sum that carries, whose lowest bit is then zero), normalized and
// rounded once.
inline Extended AddNormal(Extended x, Extended y, unsigned flip) {
    using u64 = std::uint64_t;
    const unsigned sx = x.SignExponent();
    const unsigned sy = y.SignExponent() ^ flip;
    const unsigned ex = sx & 0x7fffu;
    const unsigned ey = sy & 0x7fffu;
    const u64 mx = x.Significand();
    const u64 my = y.Significand();
    if (!IsNormal(ex, mx) || !IsNormal(ey, my)) [[unlikely]]
        return AddGeneral(x, y, flip != 0);
    const bool swap = ex < ey || (ex == ey && mx < my);
    const u64 mBig = swap ? my : mx;
    const u64 mSmall = swap ? mx : my;
    const int eBig = static_cast<int>(swap ? ey : ex);
    const unsigned d = swap ? ey - ex : ex - ey;
    const unsigned sign = (swap ? sy : sx) & 0x8000u;
    if (d >= 64) [[unlikely]]
        return AddGeneral(x, y, flip != 0);
    const u64 smallHi = mSmall >> d;
    const u64 smallLo = (mSmall << 1) << (63 - d);  // mSmall << (64 - d), and 0 for d = 0
    u64 hi;
    u64 lo;
    int exponent;
    if (((sx ^ sy) & 0x8000u) == 0) {
        const u64 sum = mBig + smallHi;
        const bool carry = sum < mBig;
        hi = carry ? (sum >> 1) | kIntegerBit : sum;
        lo = carry ? (sum << 63) | (smallLo >> 1) : smallLo;
        exponent = eBig + (carry ? 1 : 0);
    } else {
        lo = 0 - smallLo;
        hi = mBig - smallHi - (smallLo != 0 ? 1 : 0);
        if (hi == 0) [[unlikely]]
            return AddGeneral(x, y, flip != 0);
        const int shift = std::countl_zero(hi);
        hi = (hi << shift) | ((lo >> 1) >> (63 - shift));
        lo <<= shift;
        exponent = eBig - shift;
    }
    if (static_cast<unsigned>(exponent - 1) >= 0x7ffdu) [[unlikely]]
        return AddGeneral(x, y, flip != 0);
    return RoundNormal(sign, exponent, hi, lo);
}

// The product of the significands lies in [2^126, 2^128): one shift at most normalizes it.
inline Extended MultiplyNormal(Extended x, Extended y) {
    using u64 = std::uint64_t;
    const unsigned sx = x.SignExponent();
    const unsigned sy = y.SignExponent();
    const unsigned ex = sx & 0x7fffu;
    const unsigned ey = sy & 0x7fffu;
    const u64 mx = x.Significand();
    const u64 my = y.Significand();
    const extended_words::Wide p = extended_words::Multiply64(mx, my);
    const unsigned shift = static_cast<unsigned>(p.hi >> 63) ^ 1u;
    const int exponent = static_cast<int>(ex + ey) - 16383 + 1 - static_cast<int>(shift);
    if (!IsNormal(ex, mx) || !IsNormal(ey, my) ||
        static_cast<unsigned>(exponent - 1) >= 0x7ffdu) [[unlikely]]
        return MultiplyGeneral(x, y);
    const u64 hi = (p.hi << shift) | ((p.lo >> 63) & shift);
    const u64 lo = p.lo << shift;
    return RoundNormal((sx ^ sy) & 0x8000u, exponent, hi, lo);
}

// The order of two normal operands: by sign, then by exponent field and significand.
inline int CompareNormal(Extended x, Extended y, bool signaling) {
    const unsigned sx = x.SignExponent();
    const unsigned sy = y.SignExponent();
    const std::uint64_t mx = x.Significand();
    const std::uint64_t my = y.Significand();
    if (!IsNormal(sx & 0x7fffu, mx) || !IsNormal(sy & 0x7fffu, my)) [[unlikely]]
        return CompareGeneral(x, y, signaling);
    if (sx != sy) {
        if (((sx ^ sy) & 0x8000u) != 0)
            return (sx & 0x8000u) != 0 ? -1 : 1;
        const int order = sx < sy ? -1 : 1;
        return (sx & 0x8000u) != 0 ? -order : order;
    }
    if (mx == my)
        return 0;
    const int order = mx < my ? -1 : 1;
    return (sx & 0x8000u) != 0 ? -order : order;
}

}  // namespace extended_internal

inline unsigned ExtendedFlags() {
    return extended_internal::t_flags;
}

inline Extended operator+(Extended a, Extended b) {
    return extended_internal::AddNormal(a, b, 0);
}
inline Extended operator-(Extended a, Extended b) {
    return extended_internal::AddNormal(a, b, 0x8000u);
}
inline Extended operator*(Extended a, Extended b) {
    return extended_internal::MultiplyNormal(a, b);
}
inline Extended operator/(Extended a, Extended b) {
    return extended_internal::DivideGeneral(a, b);
}

inline bool operator==(Extended a, Extended b) {
    return extended_internal::CompareNormal(a, b, false) == 0;
}
inline bool operator!=(Extended a, Extended b) {
    return extended_internal::CompareNormal(a, b, false) != 0;
}
inline bool operator<(Extended a, Extended b) {
    return extended_internal::CompareNormal(a, b, true) == -1;
}
inline bool operator<=(Extended a, Extended b) {
    const int c = extended_internal::CompareNormal(a, b, true);
    return c == -1 || c == 0;
}
inline bool operator>(Extended a, Extended b) {
    return extended_internal::CompareNormal(a, b, true) == 1;
}
inline bool operator>=(Extended a, Extended b) {
    const int c = extended_internal::CompareNormal(a, b, true);
    return c == 1 || c == 0;
}

constexpr Extended Extended::FromBinary(bool negative, int biased, std::uint64_t fraction,
                                        int fractionBits, int bias) {
    const std::uint16_t sign = negative ? 0x8000 : 0;
    const int maxBiased = 2 * bias + 1;
    if (biased == maxBiased) {
        if (fraction == 0)
            return FromBits(std::uint64_t{1} << 63, static_cast<std::uint16_t>(sign | 0x7fff));
        // A NaN: its payload moves to the top of the significand; the quiet bit lands on bit 62.
        const std::uint64_t payload = fraction << (63 - fractionBits);
        const bool signaling = (payload & (std::uint64_t{1} << 62)) == 0;
        if (signaling && !std::is_constant_evaluated())
            RaiseExtendedFlags(kExtendedInvalid);
        return FromBits(payload | (std::uint64_t{3} << 62),
                        static_cast<std::uint16_t>(sign | 0x7fff));
    }
    if (biased == 0) {
        if (fraction == 0)
            return FromBits(0, sign);
        // A denormal: normalize (the x87 format has the exponent range for it).
        const int shift = std::countl_zero(fraction);
        const int exponent = 1 - bias - fractionBits + (63 - shift);
        return FromBits(fraction << shift, static_cast<std::uint16_t>(sign | (exponent + 16383)));
    }
    return FromBits((std::uint64_t{1} << 63) | (fraction << (63 - fractionBits)),
                    static_cast<std::uint16_t>(sign | (biased - bias + 16383)));
}

constexpr Extended::Extended(double value)
    : Extended(FromBinary((std::bit_cast<std::uint64_t>(value) >> 63) != 0,
                          static_cast<int>((std::bit_cast<std::uint64_t>(value) >> 52) & 0x7ff),
                          std::bit_cast<std::uint64_t>(value) & ((std::uint64_t{1} << 52) - 1), 52,
                          1023)) {}

constexpr Extended::Extended(float value)
    : Extended(FromBinary((std::bit_cast<std::uint32_t>(value) >> 31) != 0,
                          static_cast<int>((std::bit_cast<std::uint32_t>(value) >> 23) & 0xff),
                          std::bit_cast<std::uint32_t>(value) & ((std::uint32_t{1} << 23) - 1), 23,
                          127)) {}

}  // namespace talvane

// The limits of the x87 long double, member for member.
template <>
class std::numeric_limits<talvane::Extended> {
    using T = talvane::Extended;

  public:
    static constexpr bool is_specialized = true;
    static constexpr T min() noexcept { return T::FromBits(std::uint64_t{1} << 63, 0x0001); }
    static constexpr T max() noexcept { return T::FromBits(~std::uint64_t{0}, 0x7ffe); }
    static constexpr T lowest() noexcept { return T::FromBits(~std::uint64_t{0}, 0xfffe); }
    static constexpr int digits = 64;
    static constexpr int digits10 = 18;
    static constexpr int max_digits10 = 21;
    static constexpr bool is_signed = true;
    static constexpr bool is_integer = false;
    static constexpr bool is_exact = false;
    static constexpr int radix = 2;
    // 2^-63, and half an ulp.
    static constexpr T epsilon() noexcept {
        return T::FromBits(std::uint64_t{1} << 63, 16383 - 63);
    }
    static constexpr T round_error() noexcept { return T::FromBits(std::uint64_t{1} << 63, 16382); }
    static constexpr int min_exponent = -16381;
    static constexpr int min_exponent10 = -4931;
    static constexpr int max_exponent = 16384;
    static constexpr int max_exponent10 = 4932;
    static constexpr bool has_infinity = true;
    static constexpr bool has_quiet_NaN = true;
    static constexpr bool has_signaling_NaN = true;
    static constexpr std::float_denorm_style has_denorm = std::denorm_present;
    static constexpr bool has_denorm_loss = false;
    static constexpr T infinity() noexcept { return T::FromBits(std::uint64_t{1} << 63, 0x7fff); }
    static constexpr T quiet_NaN() noexcept { return T::FromBits(std::uint64_t{3} << 62, 0x7fff); }
    static constexpr T signaling_NaN() noexcept {
        return T::FromBits(std::uint64_t{5} << 61, 0x7fff);
    }
    static constexpr T denorm_min() noexcept { return T::FromBits(1, 0x0000); }
    static constexpr bool is_iec559 = true;
    static constexpr bool is_bounded = true;
    static constexpr bool is_modulo = false;
    static constexpr bool traps = false;
    static constexpr bool tinyness_before = false;
    static constexpr std::float_round_style round_style = std::round_to_nearest;
};
