// The operations of Extended, in integer arithmetic.
//
// Notation: a finite operand has a 64-bit significand m (integer bit explicit) and an effective
// biased exponent E, the exponent field or 1 for a zero or denormal, so that its value is
// m * 2^(E - 16383 - 63) in every case. Each arithmetic operation forms its exact result, or
// enough of it, as a 128-bit significand (two 64-bit words) with its leading bit at bit 127,
// and RoundPack rounds that once to the format: the high word is kept, bit 63 of the low word is
// the round bit and the rest of the low word the sticky bits. Each operation says why its low
// word decides the rounding as the exact result would.
//
// The two-word arithmetic is in extended_words.h. The rounding of a result in the normal range
// (the common case) is branch-free and inlined; below it, RoundPackTiny denormalizes.

#include "extended/extended.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "extended/extended_words.h"

namespace talvane {

constinit thread_local unsigned extended_internal::t_flags = 0;

namespace {

using u64 = std::uint64_t;
using extended_words::DivideNormalized;
using extended_words::Multiply64;
using extended_words::NormalizeWide;
using extended_words::ShiftRightJam;
using extended_words::Wide;

constexpr int kBias = 16383;
constexpr int kMaxField = 0x7fff;
constexpr u64 kIntegerBit = u64{1} << 63;
constexpr u64 kQuietBit = u64{1} << 62;
constexpr u64 kIndefiniteSignificand = kIntegerBit | kQuietBit;

using extended_internal::t_flags;

inline void Raise(unsigned flags) {
    t_flags |= flags;
}

inline Extended Pack(bool negative, int field, u64 significand) {
    return Extended::FromBits(significand,
                              static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field));
}

inline Extended Infinity(bool negative) {
    return Pack(negative, kMaxField, kIntegerBit);
}

inline Extended Zero(bool negative) {
    return Pack(negative, 0, 0);
}

// The real indefinite, the x87's answer to an invalid operation.
inline Extended Indefinite() {
    Raise(kExtendedInvalid);
    return Pack(true, kMaxField, kIndefiniteSignificand);
}

// The parts of an operand.
struct Parts {
    u64 m;
    int field;  // the exponent field, 0 .. 0x7fff
    bool negative;
};

inline Parts Unpack(Extended x) {
    return {x.Significand(), x.SignExponent() & kMaxField, (x.SignExponent() & 0x8000) != 0};
}

// A zero, a denormal (pseudo-denormals too) or a normal: a value the arithmetic takes as it is.
inline bool IsFiniteEncoding(const Parts& p) {
    return p.field != kMaxField && (p.field == 0 || (p.m & kIntegerBit) != 0);
}
inline bool IsNanEncoding(const Parts& p) {
    return p.field == kMaxField && (p.m & kIntegerBit) != 0 && (p.m << 1) != 0;
}
inline bool IsInfEncoding(const Parts& p) {
    return p.field == kMaxField && p.m == kIntegerBit;
}
inline bool IsSignalingNan(const Parts& p) {
    return IsNanEncoding(p) && (p.m & kQuietBit) == 0;
}
// An unnormal, pseudo-infinity or pseudo-NaN: the x87 refuses it as an invalid operand.
inline bool IsUnsupported(const Parts& p) {
    return p.field != 0 && (p.m & kIntegerBit) == 0;
}
inline int EffectiveExponent(const Parts& p) {
    return p.field == 0 ? 1 : p.field;
}

// RoundPack below the normal range (exponent <= 0). The significand is first shifted right to
// the denormals' exponent with the bits shifted out jammed into a sticky bit (which lies below
// the round bit), then rounded once. Tininess is judged after rounding, as the x87 does: a result
// below 2^-16382 that rounds to 2^-16382 with an unbounded exponent is not tiny. Underflow is
// raised only for a tiny result that is also inexact.
[[gnu::noinline]] Extended RoundPackTiny(bool negative, int exponent, Wide sig) {
    const bool roundsUpToNormal = exponent == 0 && sig.hi == ~u64{0} && sig.lo >= kIntegerBit;
    const bool tiny = !roundsUpToNormal;
    sig = ShiftRightJam(sig, 1 - exponent);
    u64 hi = sig.hi;  // below 2^63 after the shift
    if (sig.lo != 0) {
        if (sig.lo > kIntegerBit || (sig.lo == kIntegerBit && (hi & 1) != 0))
            ++hi;  // may reach 2^63: the smallest normal, exponent field 1
        Raise(tiny ? kExtendedUnderflow | kExtendedInexact : kExtendedInexact);
    }
    return Pack(negative, static_cast<int>(hi >> 63), hi);
}

// Rounds sig * 2^(exponent - 16383 - 127), sig with bit 127 set, to nearest with ties to even:
// exponent is the biased exponent of the result's leading bit, unbounded. In the normal range the
// high word is kept and the low word is the exact remainder below it; overflow gives infinity
// with overflow and inexact.
inline Extended RoundPack(bool negative, int exponent, Wide sig) {
    if (exponent < 1) [[unlikely]]
        return RoundPackTiny(negative, exponent, sig);
    // Branch-free rounding: the increment is 0 or 1; a carry out of the significand (all ones
    // rounding up) is rare.
    u64 hi = sig.hi + (static_cast<u64>(sig.lo > kIntegerBit) |
                       (static_cast<u64>(sig.lo == kIntegerBit) & sig.hi));
    if (hi == 0) [[unlikely]] {
        hi = kIntegerBit;
        ++exponent;
    }
    if (exponent >= kMaxField) [[unlikely]] {
        Raise(kExtendedOverflow | kExtendedInexact);
        return Infinity(negative);
    }
    t_flags |= sig.lo != 0 ? unsigned{kExtendedInexact} : 0u;
    return Pack(negative, exponent, hi);
}

// The NaN that an operation with a NaN operand returns, quieted: a QNaN wins over an SNaN, then
// the larger significand, then the positive one. An SNaN raises invalid.
Extended PropagateNan(const Parts& a, const Parts& b) {
    const bool aNan = IsNanEncoding(a);
    const bool bNan = IsNanEncoding(b);
    if (IsSignalingNan(a) || IsSignalingNan(b))
        Raise(kExtendedInvalid);
    const Parts* pick = aNan ? &a : &b;
    if (aNan && bNan) {
        const bool aQuiet = (a.m & kQuietBit) != 0;
        const bool bQuiet = (b.m & kQuietBit) != 0;
        if (aQuiet != bQuiet)
            pick = aQuiet ? &a : &b;
        else if (a.m != b.m)
            pick = a.m > b.m ? &a : &b;
        else
            pick = a.negative ? &b : &a;
    }
    return Pack(pick->negative, kMaxField, pick->m | kQuietBit);
}

// An operand that is a NaN or unsupported, for the one-operand operations.
Extended QuietOrInvalid(const Parts& p) {
    if (IsUnsupported(p))
        return Indefinite();
    return PropagateNan(p, p);
}

// The sum of two finite operands, b's sign already flipped for a subtraction.
//
// With |a| >= |b| and d = Ea - Eb, a's significand is the high word and b's is shifted right by
// d into the two words, the bits shifted out of the low word jammed into its bit 0. For d <= 64
// nothing is lost and the sum is exact. For d > 64, b is below one unit of the high word, so the
// difference keeps its leading bit at 127 or 126 and its round bit at 63 or 62 of the low word:
// the jammed bit 0 lies below the round bit with bits between, and the sum or difference rounds
// as the exact one does (the jam changes only which of two values with the same upper bits is
// formed, both with bit 0 set exactly when the exact result has bits there). A carry out of the
// high word shifts the sum right by one; it needs d < 64, where the low word's bit 0 is clear, so
// the shift loses nothing.
Extended AddFinite(const Parts& a, const Parts& b) {
    const int ea = EffectiveExponent(a);
    const int eb = EffectiveExponent(b);
    // Selects rather than branches: with random signs and magnitudes these are unpredictable.
    const bool swap = ea < eb || (ea == eb && a.m < b.m);
    const u64 mBig = swap ? b.m : a.m;
    const u64 mSmall = swap ? a.m : b.m;
    const int eBig = swap ? eb : ea;
    const int d = swap ? eb - ea : ea - eb;
    const bool negative = swap ? b.negative : a.negative;
    const bool subtract = a.negative != b.negative;
    const Wide small = ShiftRightJam({mSmall, 0}, d);
    const u64 addedHi = mBig + small.hi;
    const bool carry = addedHi < mBig;
    const Wide added = carry ? Wide{(addedHi >> 1) | kIntegerBit, (addedHi << 63) | (small.lo >> 1)}
                             : Wide{addedHi, small.lo};
    const Wide subtracted = {mBig - small.hi - (small.lo != 0 ? 1 : 0), 0 - small.lo};
    Wide sum = subtract ? subtracted : added;
    if ((sum.hi | sum.lo) == 0) [[unlikely]]
        return Zero(negative && !subtract);  // -0 + -0 = -0; x - x = +0 rounding to nearest
    // A denormal big operand (and so a denormal small one) or a cancellation leaves leading
    // zeros; a denormal result then goes back below the normal range exactly.
    const int exponent = eBig + (!subtract && carry ? 1 : 0) - NormalizeWide(sum);
    return RoundPack(negative, exponent, sum);
}

Extended AddSpecial(const Parts& a, const Parts& b) {
    if (IsUnsupported(a) || IsUnsupported(b))
        return Indefinite();
    if (IsNanEncoding(a) || IsNanEncoding(b))
        return PropagateNan(a, b);
    const bool aInf = IsInfEncoding(a);
    const bool bInf = IsInfEncoding(b);
    if (aInf && bInf && a.negative != b.negative)
        return Indefinite();  // inf - inf
    return Infinity(aInf ? a.negative : b.negative);
}

Extended AddSub(Extended x, Extended y, bool subtract) {
    const Parts a = Unpack(x);
    Parts b = Unpack(y);
    if (!IsFiniteEncoding(a) || !IsFiniteEncoding(b)) [[unlikely]] {
        // A NaN keeps its sign: the flip for a subtraction applies to infinities only.
        if (subtract && IsInfEncoding(b))
            b.negative = !b.negative;
        return AddSpecial(a, b);
    }
    b.negative = b.negative != subtract;
    return AddFinite(a, b);
}

// A finite non-zero operand with its significand shifted to have its top bit set.
inline void Normalize(u64& m, int& exponent) {
    const int shift = std::countl_zero(m);
    m <<= shift;
    exponent -= shift;
}

}  // namespace

void ClearExtendedFlags(unsigned mask) {
    t_flags &= ~mask;
}

void RaiseExtendedFlags(unsigned mask) {
    Raise(mask & kExtendedAllFlags);
}

Extended extended_internal::AddGeneral(Extended a, Extended b, bool subtract) {
    return AddSub(a, b, subtract);
}

// The 128-bit product of the significands is exact: it is normalized and rounded once.
Extended extended_internal::MultiplyGeneral(Extended x, Extended y) {
    const Parts a = Unpack(x);
    const Parts b = Unpack(y);
    const bool negative = a.negative != b.negative;
    if (!IsFiniteEncoding(a) || !IsFiniteEncoding(b)) [[unlikely]] {
        if (IsUnsupported(a) || IsUnsupported(b))
            return Indefinite();
        if (IsNanEncoding(a) || IsNanEncoding(b))
            return PropagateNan(a, b);
        if ((IsInfEncoding(a) && b.m == 0 && b.field == 0) ||
            (IsInfEncoding(b) && a.m == 0 && a.field == 0))
            return Indefinite();  // inf * 0
        return Infinity(negative);
    }
    if (a.m == 0 || b.m == 0)
        return Zero(negative);
    Wide product = Multiply64(a.m, b.m);
    const int shift = NormalizeWide(product);
    return RoundPack(negative, EffectiveExponent(a) + EffectiveExponent(b) - kBias + 1 - shift,
                     product);
}

// With both significands normalized to [2^63, 2^64), the dividend is shifted left by 63 or 64 so
// that the quotient q has exactly 64 bits; the remainder r < mb then places the exact quotient
// in [q, q + 1). It is never q + 1/2: that would make ma * 2^(s+1) = (2q + 1) * mb, whose power
// of two must then come from mb alone, and mb < 2^64 <= 2^(s+1). So the low word handed to
// RoundPack stands for r / mb as its top bit (r / mb > 1/2) and its bit 0 (r != 0), which is all
// that rounding, here or for a denormal result further up, reads of the exact quotient.
Extended extended_internal::DivideGeneral(Extended x, Extended y) {
    const Parts a = Unpack(x);
    const Parts b = Unpack(y);
    const bool negative = a.negative != b.negative;
    if (!IsFiniteEncoding(a) || !IsFiniteEncoding(b)) [[unlikely]] {
        if (IsUnsupported(a) || IsUnsupported(b))
            return Indefinite();
        if (IsNanEncoding(a) || IsNanEncoding(b))
            return PropagateNan(a, b);
        if (IsInfEncoding(a))
            return IsInfEncoding(b) ? Indefinite() : Infinity(negative);  // inf / inf
        return Zero(negative);                                            // finite / inf
    }
    if (b.m == 0) {
        if (a.m == 0)
            return Indefinite();  // 0 / 0
        Raise(kExtendedDivideByZero);
        return Infinity(negative);
    }
    if (a.m == 0)
        return Zero(negative);
    u64 ma = a.m;
    u64 mb = b.m;
    int ea = EffectiveExponent(a);
    int eb = EffectiveExponent(b);
    Normalize(ma, ea);
    Normalize(mb, eb);
    u64 r;
    u64 q;
    int exponent;
    if (ma >= mb) {
        q = DivideNormalized(ma >> 1, ma << 63, mb, &r);
        exponent = ea - eb + kBias;
    } else {
        q = DivideNormalized(ma, 0, mb, &r);
        exponent = ea - eb + kBias - 1;
    }
    const u64 low = r == 0 ? 0 : (r > mb - r ? kIntegerBit | 1 : 1);  // r / mb > 1/2: r > mb - r
    return RoundPack(negative, exponent, {q, low});
}

// With the significand normalized and the exponent made even, the radicand N = m * 2^63 or
// m * 2^64 lies in [2^126, 2^128) and q = floor(sqrt(N)) has exactly 64 bits. The exact root
// lies in [q, q + 1) and is never q + 1/2 (the square root of an integer is an integer or
// irrational), so it rounds up exactly when N - q^2 > q, and is exact when N = q^2.
//
// q comes from a double estimate of sqrt(N) (from the high half of N: its error is under 2^12,
// from the two roundings of about 2^-53 each relative to 2^64, the truncation and the dropped low
// half), raised by 2^14 so that it is not below sqrt(N); then one integer Newton step from
// above, q1 = floor((q0 + floor(N / q0)) / 2), which is never below floor(sqrt(N)) and leaves
// an error of e0^2 / (2 q0) < 2^32 / 2^64, so q1 is floor(sqrt(N)) or one above it, which the
// check q1^2 > N corrects. N / q0 has a 64-bit quotient because q0 >= sqrt(N).
Extended Sqrt(Extended x) {
    const Parts p = Unpack(x);
    if (!IsFiniteEncoding(p)) [[unlikely]] {
        if (IsInfEncoding(p) && !p.negative)
            return x;
        if (IsInfEncoding(p))
            return Indefinite();
        return QuietOrInvalid(p);
    }
    if (p.m == 0)
        return x;  // sqrt(-0) = -0
    if (p.negative)
        return Indefinite();
    u64 m = p.m;
    int exponent = EffectiveExponent(p);
    Normalize(m, exponent);
    const int unbiased = exponent - kBias;
    const Wide n = (unbiased & 1) != 0 ? Wide{m, 0} : Wide{m >> 1, m << 63};
    u64 q;
    // (2^64 - 1)^2 = (2^64 - 2) * 2^64 + 1: above it the root's floor is 2^64 - 1.
    if (n.hi == ~u64{0} || (n.hi == ~u64{0} - 1 && n.lo > 1)) {
        q = ~u64{0};
    } else {
        // Within 2^15 of 2^64 the estimate is clamped to 2^64 - 1, still not below sqrt(N).
        const double estimate = std::sqrt(static_cast<double>(n.hi)) * 0x1p32;
        const u64 q0 =
            estimate >= 0x1p64 - 0x1p15 ? ~u64{0} : static_cast<u64>(estimate) + (u64{1} << 14);
        u64 unused;
        const u64 quotient = DivideNormalized(n.hi, n.lo, q0, &unused);
        const u64 sum = q0 + quotient;
        q = (sum >> 1) | (sum < q0 ? kIntegerBit : 0);  // the halved 65-bit sum
        const Wide square = Multiply64(q, q);
        if (square.hi > n.hi || (square.hi == n.hi && square.lo > n.lo))
            --q;
    }
    const Wide square = Multiply64(q, q);
    const u64 remainderLo = n.lo - square.lo;
    const u64 remainderHi = n.hi - square.hi - (n.lo < square.lo ? 1 : 0);
    const bool roundsUp = remainderHi != 0 || remainderLo > q;
    const u64 low = roundsUp ? (kIntegerBit | 1) : ((remainderHi | remainderLo) != 0 ? 1 : 0);
    return RoundPack(false, (unbiased >> 1) + kBias, {q, low});
}

namespace {

// The x87 compare: -1, 0, 1, or 2 for unordered. invalid is raised for an SNaN always, and for
// a QNaN when the compare signals (fcomi); an unsupported operand is unordered and invalid.
int Compare(Extended x, Extended y, bool signaling) {
    const Parts a = Unpack(x);
    const Parts b = Unpack(y);
    if (!IsFiniteEncoding(a) || !IsFiniteEncoding(b)) {
        const bool unordered =
            IsNanEncoding(a) || IsNanEncoding(b) || IsUnsupported(a) || IsUnsupported(b);
        if (unordered) {
            if (signaling || IsSignalingNan(a) || IsSignalingNan(b) || IsUnsupported(a) ||
                IsUnsupported(b))
                Raise(kExtendedInvalid);
            return 2;
        }
    }
    const bool aZero = a.m == 0 && a.field == 0;
    const bool bZero = b.m == 0 && b.field == 0;
    if (aZero && bZero)
        return 0;
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    // Same sign: the magnitudes order as (effective exponent, significand).
    const int ea = EffectiveExponent(a);
    const int eb = EffectiveExponent(b);
    int order = 0;
    if (ea != eb)
        order = ea < eb ? -1 : 1;
    else if (a.m != b.m)
        order = a.m < b.m ? -1 : 1;
    return a.negative ? -order : order;
}

}  // namespace

int extended_internal::CompareGeneral(Extended a, Extended b, bool signaling) {
    return Compare(a, b, signaling);
}

bool IsLess(Extended a, Extended b) {
    return Compare(a, b, false) == -1;
}
bool IsLessEqual(Extended a, Extended b) {
    const int c = Compare(a, b, false);
    return c == -1 || c == 0;
}
bool IsGreater(Extended a, Extended b) {
    return Compare(a, b, false) == 1;
}
bool IsGreaterEqual(Extended a, Extended b) {
    const int c = Compare(a, b, false);
    return c == 1 || c == 0;
}
bool IsUnordered(Extended a, Extended b) {
    return Compare(a, b, false) == 2;
}

bool IsNan(Extended x) {
    return Compare(x, x, false) == 2;
}

bool IsInf(Extended x) {
    const Parts p = Unpack(x);
    if (!IsFiniteEncoding(p) && !IsInfEncoding(p))
        Compare(x, x, false);  // the flags of GCC's fucomi on a NaN
    return IsInfEncoding(p);
}

bool IsFinite(Extended x) {
    const Parts p = Unpack(x);
    if (!IsFiniteEncoding(p) && !IsInfEncoding(p))
        Compare(x, x, false);
    return IsFiniteEncoding(p);
}

namespace {

// Rounds a finite or special extended value to a binary format with fractionBits stored
// fraction bits and exponentBits exponent bits, as fstp does, and returns the format's bits.
//
// A normalized significand m is shifted right into two words so that the high word holds the
// kept bits (with the integer bit) and the low word the exact remainder; below the format's
// normal range the shift is larger by the missing exponent, the bits shifted out of the low
// word jammed into its bit 0, so the remainder's top bit is still the round bit and the rest
// sticky. Tininess after rounding, as in RoundPack.
template <int fractionBits, int exponentBits>
u64 ToBinary(Extended x) {
    constexpr int bias = (1 << (exponentBits - 1)) - 1;
    constexpr int maxField = (1 << exponentBits) - 1;
    constexpr u64 fractionMask = (u64{1} << fractionBits) - 1;
    const Parts p = Unpack(x);
    const u64 sign = p.negative ? u64{1} << (fractionBits + exponentBits) : 0;
    const u64 infinity = sign | static_cast<u64>(maxField) << fractionBits;
    if (!IsFiniteEncoding(p)) {
        if (IsInfEncoding(p))
            return infinity;
        if (IsUnsupported(p)) {
            Raise(kExtendedInvalid);
            return u64{1} << (fractionBits + exponentBits) | infinity |
                   u64{1} << (fractionBits - 1);
        }
        if ((p.m & kQuietBit) == 0)
            Raise(kExtendedInvalid);
        return infinity | ((p.m << 1) >> (64 - fractionBits)) | u64{1} << (fractionBits - 1);
    }
    if (p.m == 0)
        return sign;
    u64 m = p.m;
    int exponent = EffectiveExponent(p);
    Normalize(m, exponent);
    int field = exponent - kBias + bias;
    constexpr int keptShift = 63 - fractionBits;

    const bool roundsUpToNormal = field == 0 &&
                                  (m >> keptShift) == (u64{1} << (fractionBits + 1)) - 1 &&
                                  ((m << (fractionBits + 1)) >= kIntegerBit);
    const bool tiny = field < 1 && !roundsUpToNormal;
    const Wide shifted = ShiftRightJam({m, 0}, keptShift + (field < 1 ? 1 - field : 0));
    u64 kept = shifted.hi;
    const u64 rest = shifted.lo;
    if (rest > kIntegerBit || (rest == kIntegerBit && (kept & 1) != 0))
        ++kept;
    if (field < 1) {
        if (rest != 0)
            Raise(tiny ? kExtendedUnderflow | kExtendedInexact : kExtendedInexact);
        return sign | kept;  // a carry into bit fractionBits makes it the smallest normal
    }
    if (kept >> (fractionBits + 1) != 0) {
        kept >>= 1;
        ++field;
    }
    if (field >= maxField) {
        Raise(kExtendedOverflow | kExtendedInexact);
        return infinity;
    }
    if (rest != 0)
        Raise(kExtendedInexact);
    return sign | static_cast<u64>(field) << fractionBits | (kept & fractionMask);
}

// The truncation toward zero of a finite value, as fistp with the rounding set to chop: its
// magnitude, whether it is negative, and whether bits were dropped. Returns false when the
// magnitude is 2^64 or more.
struct Integral {
    u64 magnitude;
    bool negative;
    bool inexact;
};

// The integer part of x rounded as nearest says (ties to even) or truncated, valid when the
// result's magnitude fits in 64 bits; fits is false otherwise.
bool ToIntegral(const Parts& p, bool nearest, Integral* out) {
    out->negative = p.negative;
    out->inexact = false;
    out->magnitude = 0;
    if (p.m == 0)
        return true;
    u64 m = p.m;
    int exponent = EffectiveExponent(p);
    Normalize(m, exponent);
    const int unbiased = exponent - kBias;
    if (unbiased >= 64)
        return false;
    if (unbiased < -1) {  // below 1/2
        out->inexact = true;
        return true;
    }
    // unbiased in [-1, 63]: shift by 0 .. 64 into the high half, the fraction to the low half.
    const Wide word = ShiftRightJam({m, 0}, 63 - unbiased);  // exact: nothing leaves the low word
    u64 integer = word.hi;
    const u64 fraction = word.lo;
    out->inexact = fraction != 0;
    if (nearest && (fraction > kIntegerBit || (fraction == kIntegerBit && (integer & 1) != 0))) {
        if (++integer == 0)
            return false;
    }
    out->magnitude = integer;
    return true;
}

// A conversion to a signed integer of `bits` bits (32 or 64), by fistp: invalid and the
// integer indefinite (the most negative value) when it does not fit.
long long ToSigned(Extended x, int bits, bool nearest) {
    const Parts p = Unpack(x);
    const long long indefinite =
        bits == 64 ? std::numeric_limits<long long>::min() : std::numeric_limits<int>::min();
    Integral v;
    if (!IsFiniteEncoding(p) || !ToIntegral(p, nearest, &v)) {
        Raise(kExtendedInvalid);
        return indefinite;
    }
    const u64 limit = u64{1} << (bits - 1);  // the magnitude of the most negative value
    if (v.magnitude > limit || (v.magnitude == limit && !v.negative)) {
        Raise(kExtendedInvalid);
        return indefinite;
    }
    if (v.inexact)
        Raise(kExtendedInexact);
    const u64 twos = v.negative ? 0 - v.magnitude : v.magnitude;
    return static_cast<long long>(twos);
}

inline long long Truncate64(Extended x) {
    return ToSigned(x, 64, false);
}

// GCC's code for a long double to a 64-bit unsigned: below 2^63 (or unordered) the signed
// conversion; from 2^63 on the signed conversion of x - 2^63 with the top bit flipped.
u64 TruncateUnsigned64(Extended x) {
    const Extended twoTo63 = Extended::FromBits(kIntegerBit, kBias + 63);
    if (x >= twoTo63)
        return static_cast<u64>(Truncate64(x - twoTo63)) ^ kIntegerBit;
    return static_cast<u64>(Truncate64(x));
}

enum class Rounding { Trunc, Floor, Ceil };

// frndint with the rounding mode given: the integral part, moved one up in magnitude when the
// mode rounds away from zero for this sign and bits were dropped.
Extended RoundIntegral(Extended x, Rounding mode) {
    const Parts p = Unpack(x);
    if (!IsFiniteEncoding(p)) {
        if (IsInfEncoding(p))
            return x;
        return QuietOrInvalid(p);
    }
    if (p.m == 0)
        return x;
    u64 m = p.m;
    int exponent = EffectiveExponent(p);
    Normalize(m, exponent);
    const int unbiased = exponent - kBias;
    if (unbiased >= 63)
        return x;  // whole already
    const bool awayFromZero =
        (mode == Rounding::Floor && p.negative) || (mode == Rounding::Ceil && !p.negative);
    if (unbiased < 0) {
        Raise(kExtendedInexact);
        return awayFromZero ? Pack(p.negative, kBias, kIntegerBit) : Zero(p.negative);
    }
    const u64 fractionMask = (u64{1} << (63 - unbiased)) - 1;
    if ((m & fractionMask) == 0)
        return x;
    Raise(kExtendedInexact);
    m &= ~fractionMask;
    if (awayFromZero) {
        m += fractionMask + 1;
        if (m == 0) {  // carried out of the significand: the next power of two
            m = kIntegerBit;
            ++exponent;
        }
    }
    return Pack(p.negative, exponent, m);
}

}  // namespace

Extended::operator double() const {
    return std::bit_cast<double>(ToBinary<52, 11>(*this));
}

Extended::operator float() const {
    return std::bit_cast<float>(static_cast<std::uint32_t>(ToBinary<23, 8>(*this)));
}

Extended::operator int() const {
    return static_cast<int>(ToSigned(*this, 32, false));
}

Extended::operator long() const {
    if constexpr (sizeof(long) == 8)
        return static_cast<long>(Truncate64(*this));
    else
        return static_cast<long>(ToSigned(*this, 32, false));
}

Extended::operator long long() const {
    return Truncate64(*this);
}

Extended::operator unsigned() const {
    return static_cast<unsigned>(static_cast<u64>(Truncate64(*this)));
}

Extended::operator unsigned long() const {
    if constexpr (sizeof(unsigned long) == 8)
        return static_cast<unsigned long>(TruncateUnsigned64(*this));
    else
        return static_cast<unsigned long>(static_cast<u64>(Truncate64(*this)));
}

Extended::operator unsigned long long() const {
    return TruncateUnsigned64(*this);
}

long long Llrint(Extended x) {
    return ToSigned(x, 64, true);
}

Extended Trunc(Extended x) {
    return RoundIntegral(x, Rounding::Trunc);
}

Extended Floor(Extended x) {
    return RoundIntegral(x, Rounding::Floor);
}

Extended Ceil(Extended x) {
    return RoundIntegral(x, Rounding::Ceil);
}

Extended Frexp(Extended x, int* exponent) {
    *exponent = 0;
    const Parts p = Unpack(x);
    if (!IsFiniteEncoding(p)) {
        if (IsInfEncoding(p))
            return x;
        return QuietOrInvalid(p);
    }
    if (p.m == 0)
        return x;
    u64 m = p.m;
    int e = EffectiveExponent(p);
    Normalize(m, e);
    *exponent = e - kBias + 1;
    return Pack(p.negative, kBias - 1, m);
}

// The significand is exact in the high half of the 128-bit word, so RoundPack rounds only
// where the result leaves the normal range. The exponent is clamped first: anything beyond
// +-70000 overflows or underflows to zero just the same.
Extended Ldexp(Extended x, int exponent) {
    const Parts p = Unpack(x);
    if (!IsFiniteEncoding(p)) {
        if (IsInfEncoding(p))
            return x;
        return QuietOrInvalid(p);
    }
    if (p.m == 0)
        return x;
    u64 m = p.m;
    int e = EffectiveExponent(p);
    Normalize(m, e);
    const int scale = exponent > 70000 ? 70000 : (exponent < -70000 ? -70000 : exponent);
    return RoundPack(p.negative, e + scale, {m, 0});
}

Extended Fmax(Extended a, Extended b) {
    const Parts pa = Unpack(a);
    const Parts pb = Unpack(b);
    const bool aNan = IsNanEncoding(pa) || IsUnsupported(pa);
    const bool bNan = IsNanEncoding(pb) || IsUnsupported(pb);
    if (aNan || bNan) {
        if ((aNan && bNan) || IsSignalingNan(pa) || IsSignalingNan(pb) || IsUnsupported(pa) ||
            IsUnsupported(pb))
            return a + b;
        return aNan ? b : a;
    }
    return Compare(b, a, false) == -1 ? a : b;  // glibc's fmaxl: (b < a) ? a : b
}

}  // namespace talvane
