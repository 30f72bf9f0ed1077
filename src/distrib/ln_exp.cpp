// Correctly rounded ln and exp for the x87 double-extended format.
//
// Structure of both functions
// ---------------------------
// 1. Special arguments are sorted out by looking at the bit pattern only.
// 2. A fast path evaluates the function in "double-long-double" arithmetic
//    (unevaluated sums hi + lo of extended values; exact sums by TwoSum /
//    FastTwoSum, exact products by Veltkamp/Dekker splitting into 32-bit
//    halves) and returns hi + lo together with a proven bound on its error.
// 3. Ziv's rounding test: if every value within the error bound of hi + lo
//    rounds to the same extended value, that value is the correctly rounded
//    result. The test costs two floating-point additions, see ziv_round()
//    below.
// 4. Otherwise an accurate path recomputes the result in fixed-point integer
//    arithmetic with 256 fraction bits (64-bit limbs, unsigned __int128
//    products) and a relative error below 2^-230, and rounds it exactly.
//
// Only +, -, *, comparisons, integer/float conversions and bit manipulation
// of the representation are used; all constants come from
// tools/ln_exp_tables.cpp (GNU MPFR) as exact literals in ln_exp_tables.inc.
//
// Accuracy of the accurate paths and the hardest cases
// ----------------------------------------------------
// The accurate paths certify their own rounding: they compute an integer
// approximation V of the result and a bound K on |V - exact| (in units of
// V's last bit), and round V - K and V + K as well as V. If the three
// roundings agree the result is proven correct. Their relative error is
// below 2^-230, i.e. they decide every argument whose exact result is
// farther than 2^-(64+166) ulp from a rounding midpoint (a midpoint is never
// hit exactly: ln x for x != 1 and e^x for x != 0 are transcendental by
// Lindemann-Weierstrass). What is relied on is the usual probabilistic
// argument behind the known worst-case searches: there are about 2^78
// positive extended values and 2^70 exp arguments whose result is neither 1 nor
// out of range, and if the bits after the rounding position behave like
// random bits, the closest approach to a midpoint over all of them is about
// 2^-80 ulp; a case needing more than 166 extra bits would have to be 2^86
// times closer than that. The structured cases where the bits are not random
// (exp near 0, ln near 1) keep full relative precision in both paths, and
// their closest cases lie about 2^-67 ulp from a midpoint. Should the certification ever fail, the
// nearest rounding of V is returned (the test hooks report it). The tests
// run the accurate paths on hard cases found with MPFR and on random
// arguments, asserting that the rounding was certified each time.
#include "distrib/ln_exp.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace talvane {
namespace detail {
#include "distrib/ln_exp_tables.inc"
#include "extended/extended_real.h"
}  // namespace detail

namespace {

static_assert(std::numeric_limits<ExtendedReal>::digits == 64,
              "ln/exp are written for the x87 64-bit-significand format");
static_assert(std::numeric_limits<ExtendedReal>::max_exponent == 16384 &&
                  std::numeric_limits<ExtendedReal>::min_exponent == -16381,
              "ln/exp are written for the x87 15-bit exponent");
static_assert(std::numeric_limits<ExtendedReal>::has_denorm == std::denorm_present);
static_assert(sizeof(ExtendedReal) >= 10);
static_assert(detail::kLnBits == 8 && detail::kLnDeg == 9 && detail::kExpBits == 8 &&
                  detail::kExpDeg == 6 && detail::kLimbs == 4,
              "the error analysis below is for these table parameters");

using u64 = std::uint64_t;
using u128 = unsigned __int128;
using detail::kLimbs;

std::atomic<u64> g_ln_fallbacks{0};
std::atomic<u64> g_exp_fallbacks{0};

// ------------------------------------------------------------------------
// Representation access. The x87 format is a 64-bit significand with an
// explicit integer bit followed by a 16-bit sign-and-exponent word.

struct Bits {
    u64 mant;
    unsigned se;  // sign << 15 | biased exponent
};

// Reads the representation of an argument in place. The empty asm hides
// where p points, which keeps GCC from first copying the argument through
// the x87 stack into a temporary (an extra 80-bit store/load round trip).
// The software type has the same layout in memory.
inline Bits bits_of(const ExtendedReal& x) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&x);
#if !TALVANE_EXTENDED_IS_SOFTWARE
    asm("" : "+r"(p));
#endif
    u64 m;
    std::uint16_t se;
    std::memcpy(&m, p, 8);
    std::memcpy(&se, p + 8, 2);
    return {m, se};
}

inline ExtendedReal from_bits(u64 mant, unsigned se) {
    unsigned char buf[sizeof(ExtendedReal)] = {};
    const std::uint16_t s = static_cast<std::uint16_t>(se);
    std::memcpy(buf, &mant, 8);
    std::memcpy(buf + 8, &s, 2);
    ExtendedReal x;
    std::memcpy(&x, buf, sizeof x);
    return x;
}

constexpr int kBias = 16383;
constexpr u64 kTopBit = u64{1} << 63;

// 2^16383, the largest power of two (multiplying by it overflows any x >= 2), and 2^-16382, the
// smallest normal value. Neither is a double, so both are given by their bits.
constexpr ExtendedReal kTwoTo16383 = ExtendedFromBits({kTopBit, 0x7ffe});
constexpr ExtendedReal kSmallestNormal = ExtendedFromBits({kTopBit, 0x0001});

// ------------------------------------------------------------------------
// Error-free transformations (round-to-nearest, no overflow/underflow in the
// ranges where they are used).

// s + e == a + b exactly (Knuth's TwoSum, no precondition).
inline void two_sum(ExtendedReal a, ExtendedReal b, ExtendedReal& s, ExtendedReal& e) {
    s = a + b;
    const ExtendedReal bb = s - a;
    e = (a - (s - bb)) + (b - bb);
}

// s + e == a + b exactly, provided exponent(a) >= exponent(b) or a == 0.
inline void fast_two_sum(ExtendedReal a, ExtendedReal b, ExtendedReal& s, ExtendedReal& e) {
    s = a + b;
    e = b - (s - a);
}

// Veltkamp splitting: hi has at most 32 significant bits, lo at most 31
// (plus sign), hi + lo == a. Products of such halves are exact.
inline void split(ExtendedReal a, ExtendedReal& hi, ExtendedReal& lo) {
    constexpr ExtendedReal kSplitter = 0x1.00000001p32_ext;  // 2^32 + 1
    const ExtendedReal c = a * kSplitter;
    hi = c - (c - a);
    lo = a - hi;
}

// Ziv's rounding test, as used by both fast paths. The exact result y is
// known to satisfy |y - (hi + lo)| <= E, and err >= E plus the rounding error
// of lo -/+ err (at most 2^-64 |lo -/+ err|). The computed lo - err and
// lo + err then bracket y - hi, and since rounding to nearest is monotonic,
// RN(hi + (lo - err)) <= RN(y) <= RN(hi + (lo + err)): if the two agree,
// their common value is RN(y).
[[gnu::always_inline]] inline bool ziv_round(ExtendedReal hi, ExtendedReal lo, ExtendedReal err,
                                             ExtendedReal& result) {
    result = hi + (lo - err);
    return result == hi + (lo + err);
}

// Makes v live in an x87 register from this point on. GCC otherwise moves the
// computation of a single-use value next to its use (temporary expression
// replacement), which can leave more than eight values live at once and forces
// 80-bit spills, each a slow store/reload round trip. The asm emits nothing.
[[gnu::always_inline]] inline ExtendedReal materialize(ExtendedReal v) {
#if !TALVANE_EXTENDED_IS_SOFTWARE
    asm("" : "+t"(v));
#endif
    return v;
}

// ------------------------------------------------------------------------
// Fixed-point multi-limb arithmetic for the accurate paths. Little-endian
// 64-bit limbs. "Fractions" have kLimbs limbs and value w / 2^256. "Wide"
// numbers have kWide limbs; in two's complement they hold 64 integer bits and
// 256 fraction bits.

constexpr int kWide = kLimbs + 1;

// out = floor(a * b / 2^(64 L)) for two fractions of L limbs (error < 1 unit).
template <int L = kLimbs>
[[gnu::always_inline]] inline void mul_frac(const u64* a, const u64* b, u64* out) {
    u64 p[2 * L] = {};
    for (int i = 0; i < L; ++i) {
        u64 carry = 0;
        for (int j = 0; j < L; ++j) {
            const u128 cur = static_cast<u128>(a[i]) * b[j] + p[i + j] + carry;
            p[i + j] = static_cast<u64>(cur);
            carry = static_cast<u64>(cur >> 64);
        }
        p[i + L] = carry;
    }
    for (int i = 0; i < L; ++i)
        out[i] = p[i + L];
}

// out (L + 1 limbs) = a * b exactly, b a fraction of L limbs.
template <int L = kLimbs>
void mul_small(u64 a, const u64* b, u64* out) {
    u64 carry = 0;
    for (int i = 0; i < L; ++i) {
        const u128 cur = static_cast<u128>(a) * b[i] + carry;
        out[i] = static_cast<u64>(cur);
        carry = static_cast<u64>(cur >> 64);
    }
    out[L] = carry;
}

// a += b over n limbs; returns the carry out.
bool add_to(u64* a, const u64* b, int n) {
    unsigned carry = 0;
    for (int i = 0; i < n; ++i) {
        const u128 cur = static_cast<u128>(a[i]) + b[i] + carry;
        a[i] = static_cast<u64>(cur);
        carry = static_cast<unsigned>(cur >> 64);
    }
    return carry != 0;
}

// a -= b over n limbs; returns the borrow out.
bool sub_from(u64* a, const u64* b, int n) {
    unsigned borrow = 0;
    for (int i = 0; i < n; ++i) {
        const u64 bi = b[i];
        const u64 d = a[i] - bi - borrow;
        borrow = (a[i] < bi || (a[i] == bi && borrow)) ? 1 : 0;
        a[i] = d;
    }
    return borrow != 0;
}

void negate(u64* a, int n) {
    unsigned carry = 1;
    for (int i = 0; i < n; ++i) {
        const u128 cur = static_cast<u128>(~a[i]) + carry;
        a[i] = static_cast<u64>(cur);
        carry = static_cast<unsigned>(cur >> 64);
    }
}

// out = a >> s (n limbs, 0 <= s < 64 n), logical.
void shift_right(const u64* a, int n, unsigned s, u64* out) {
    const unsigned limb = s / 64, off = s % 64;
    for (int i = 0; i < n; ++i) {
        const unsigned src = i + limb;
        u64 v = 0;
        if (src < static_cast<unsigned>(n)) {
            v = a[src] >> off;
            if (off && src + 1 < static_cast<unsigned>(n))
                v |= a[src + 1] << (64 - off);
        }
        out[i] = v;
    }
}

// Number of significant bits of a (0 for a == 0).
int bit_length(const u64* a, int n) {
    for (int i = n - 1; i >= 0; --i)
        if (a[i])
            return 64 * i + 64 - std::countl_zero(a[i]);
    return 0;
}

bool bit_at(const u64* a, int pos) {
    return (a[pos / 64] >> (pos % 64)) & 1;
}

// True if any of the bits 0 .. pos-1 of a is set.
bool any_below(const u64* a, int pos) {
    const int limb = pos / 64, off = pos % 64;
    for (int i = 0; i < limb; ++i)
        if (a[i])
            return true;
    return off && (a[limb] & ((u64{1} << off) - 1));
}

// An extended value as significand and sign/exponent word; se == 0x7fff with
// significand 2^63 marks an overflow to infinity.
struct Packed {
    u64 sig;
    unsigned se;
    bool operator==(const Packed&) const = default;
};

// Rounds m * 2^scale (m with W limbs) to the nearest-even extended value,
// including subnormal results and overflow.
template <int W = kWide>
Packed round_mag(const u64* m, int scale, bool negative) {
    const unsigned sign = negative ? 0x8000u : 0u;
    const int len = bit_length(m, W);
    if (len == 0)
        return {0, sign};
    const int p = len - 1;  // position of the leading bit
    int exponent = p + scale;
    const bool subnormal = exponent < 1 - kBias;
    // Position in m of the last bit kept: 64 significant bits, or the fixed
    // 2^-16445 grid for subnormals.
    const int q = subnormal ? -16445 - scale : p - 63;
    u64 sig;
    if (q > p + 1) {
        sig = 0;  // below half the smallest subnormal
    } else if (q <= 0) {
        sig = m[0] << -q;  // exact: here m < 2^64 and the shift keeps it below 2^64
    } else {
        const int limb = q / 64, off = q % 64;
        sig = m[limb] >> off;
        if (off && limb + 1 < W)
            sig |= m[limb + 1] << (64 - off);
        const bool round = bit_at(m, q - 1);
        const bool sticky = any_below(m, q - 1);
        if (round && (sticky || (sig & 1))) {
            ++sig;
            if (sig == 0) {  // carried out of 64 bits (normal results only)
                sig = kTopBit;
                ++exponent;
            }
        }
    }
    if (subnormal)
        return {sig, sign | ((sig & kTopBit) ? 1u : 0u)};
    const int biased = exponent + kBias;
    if (biased >= 0x7fff)
        return {kTopBit, sign | 0x7fffu};
    return {sig, sign | static_cast<unsigned>(biased)};
}

struct Checked {
    ExtendedReal value;
    bool decided;
    bool overflow;
};

// Correct rounding of a value known as m * 2^scale with |error| <= err units
// of m's last bit: decided when m - err, m and m + err round alike.
template <int W = kWide>
Checked round_checked(const u64* m, int scale, u128 err, bool negative) {
    u64 lo[W], hi[W], e[W] = {};
    e[0] = static_cast<u64>(err);
    e[1] = static_cast<u64>(err >> 64);
    std::memcpy(lo, m, sizeof lo);
    std::memcpy(hi, m, sizeof hi);
    const bool borrow = sub_from(lo, e, W);
    const bool carry = add_to(hi, e, W);
    const Packed mid = round_mag<W>(m, scale, negative);
    const bool decided = !borrow && !carry && round_mag<W>(lo, scale, negative) == mid &&
                         round_mag<W>(hi, scale, negative) == mid;
    return {from_bits(mid.sig, mid.se), decided, (mid.se & 0x7fff) == 0x7fff};
}

// ------------------------------------------------------------------------
// ln
//
// x = 2^e m, m = M / 2^63 in [1, 2). The table cell i = round(2^8 (m - 1)),
// 0 <= i <= 256, supplies r = R / 2^9 ~ 1/m (R an integer, r = 1 for i = 0
// and r = 1/2 for i = 256) and -ln r. With t = m r - 1:
//     ln x = e ln2 - ln r + ln(1 + t).
//
// t is exact: m r is a multiple of 2^-72 and the generator checks
// |t| < 2^-8 (in fact -0x1.78p-9 <= t <= 0x1.7f8p-9, |t| <= 2^-8.417), so
// t needs at most 64 significant bits. It is computed as
//     t = (m_hi r - 1) + m_lo r,  m_hi = top 32 bits of m, m_lo = the rest,
// where m_hi r and m_lo r are exact products (32 x 9 bits), m_hi r - 1 is
// exact by Sterbenz' lemma (m_hi r is in [1/2, 2]) and the final sum is exact
// because its result is representable.
//
// When e = 0, i = 0 or e = -1, i = 256 (the cells around x = 1) the table
// term e ln2 - ln r is exactly zero (the table stores -ln(1/2) split exactly
// like ln 2), so ln x = ln(1 + t) is computed with an error relative to t,
// however small t is. In every other cell |ln x| >= 2^-10 and, near 1,
// |t| / |ln x| <= 2.995 (reported by the generator).

// ln(1 + t) = t - t^2/2 + t^3 Q(t), Q of degree 6 from the generator:
// |t^3 (g(t) - Q(t))| <= 2^-83.07 |t| on the range of t.
//
// Error of the fast path (ln x = y, result s2 + lo):
//   A = e*kLn2Hi + lhi is exact (kLn2Hi has 49 bits, |e| < 2^15, lhi is a
//   multiple of 2^-49, |A| < 2^14). TwoSum, the Dekker square and FastTwoSum
//   are exact, so A + t - t^2/2 = s2 + e2 + e1 + c2l exactly, and the
//   remaining error comes from:
//   (a) the polynomial: <= 2^-83.07 |t|;
//   (b) evaluating tail = t^3 Q: Q ~ 1/3 is evaluated with three roundings
//       (relative 3 * 2^-64 plus lower-order terms), t^2, t*t^2 and the final
//       product add three more: |error| <= 6.1 * 2^-64 * 0.3334 |t|^3
//       <= 2^-79.8 |t|   (|t|^2 <= 2^-16.83);
//   (c) lo = tail + small: one rounding at |lo| <= 0.34 |t|^3 (+ tiny),
//       <= 2^-83.4 |t|; the three roundings inside `small` act on numbers of
//       size <= 2^-62 |y| + 2^-39 and add < 2^-102 + 2^-125 |y|;
//   (d) ln 2 - kLn2Hi - kLn2Lo and -ln r - lhi - llo, each < 2^-104 (times
//       |e| <= 16445 for ln 2), plus the two double roundings of
//       e*kLn2Lo + llo (< 2^-92 each): together < 2^-90.9 absolute, and
//       exactly zero in the two cells around 1.
//   Cells around 1: |y| >= |t|(1 - 2^-9), total <= 2^-79.5 |y|.
//   Other cells with e in {0, -1}: |t| <= 2.995 |y| and |y| >= 2^-10, so
//   (a)+(b)+(c)+(d) <= (2^-81.5 + 2^-78.2 + 2^-81.8) |y| + 2^-90.9
//   <= 2^-77.9 |y|. Other e: |y| >= ln 2 / 2 and |t| <= 2^-8.4, far smaller.
// Hence |y - (s2 + lo)| <= 2^-77.9 |y| for the cells next to 1.
//   Everywhere else |y| >= 2^-5.02 (e = 0 with cell >= 16: |y| >= ln(1 +
//   15.5/256); e = -1 with cell <= 240: |y| >= -ln((1 + 240.5/256)/2); any
//   other e: |y| >= ln 2 / 2), and the absolute error is below
//   2^-88.2 (b) + 2^-91.5 (a) + 2^-91.7 (c) + 2^-90.9 (d) <= 2^-87.4 (plus
//   |e| 2^-107 from kLn2Lo, negligible against |y| >= 0.69 (|e| - 1)), so
//   |y - (s2 + lo)| <= 2^-82.4 |y|.
//
// Rounding test (ziv_round) with err = eps |s2|: eps must also absorb the
// rounding of lo -/+ err, at most 2^-64 |lo| <=
// 2^-80.8 |y| next to 1 (|lo| <= 2^-16.8 |y|) and 2^-85.8 |y| elsewhere
// (2^-82.4 + 2^-85.8 <= 2^-82.2);
// |s2| and |y| differ by a factor 1 + O(2^-16). eps = 2^-77 next to 1 and
// 2^-82 elsewhere.
constexpr double kLnEps[2] = {0x1p-82, 0x1p-77};

// The statements are ordered to keep at most eight values live, so that they
// stay on the x87 register stack (see exp_core).
[[gnu::always_inline]] inline bool ln_fast(int e, u64 M, ExtendedReal& result) {
    using namespace detail;
    const unsigned idx = static_cast<unsigned>(((M >> (62 - kLnBits)) + 1) >> 1) - (1u << kLnBits);
    const LnEntry& cell = kLnTable[idx];
    // Cells next to x = 1: e = 0 with idx < 16, e = -1 with idx > 240.
    const unsigned dist1 =
        (e == 0 ? idx : (1u << kLnBits) - idx) | (static_cast<unsigned>(e + 1) > 1u ? 16u : 0u);
    const unsigned near1 = dist1 < 16;

    const ExtendedReal mh = static_cast<ExtendedReal>(static_cast<std::int64_t>(M >> 32));
    const ExtendedReal ml = static_cast<ExtendedReal>(static_cast<std::int64_t>(M & 0xffffffffu));
    const ExtendedReal t = (mh * cell.ra - 1.0_ext) + ml * cell.rb;

    // t^2 = p2 + p2l exactly (Dekker); -t^2/2 = c2h + c2l.
    const ExtendedReal p2 = t * t;
    ExtendedReal th, tl;
    split(t, th, tl);
    const ExtendedReal c2l = -0.5_ext * (((th * th - p2) + (th + th) * tl) + tl * tl);

    // e*kLn2Lo + llo in double: |e*kLn2Lo| <= 2^-39, so each of the two
    // roundings is below 2^-92; the sum is exactly zero in the two cells
    // around 1 (e = 0 and llo = 0, or e*kLn2Lo = -llo).
    const ExtendedReal tail_lo = static_cast<double>(e) * kLn2Lo + cell.llo;
    ExtendedReal s1, e1;
    two_sum(static_cast<ExtendedReal>(e) * kLn2Hi + cell.lhi, t, s1, e1);
    // |s1| >= |t^2/2|: in the cells around 1, s1 = t; elsewhere |s1| >= 2^-10.2.
    ExtendedReal s2, e2;
    fast_two_sum(s1, -0.5_ext * p2, s2, e2);
    const ExtendedReal small = ((e1 + e2) + c2l) + tail_lo;

    const ExtendedReal* c = kLnPoly;  // c3 .. c9
    const ExtendedReal p4 = p2 * p2;
    const ExtendedReal q =
        ((c[0] + c[1] * t) + p2 * (c[2] + c[3] * t)) + p4 * ((c[4] + c[5] * t) + p2 * c[6]);
    const ExtendedReal lo = (t * p2) * q + small;

    // For x == 1 everything above is an exact zero and +0 is returned.
    return ziv_round(s2, lo, Fabs(s2) * kLnEps[near1], result);
}

// Accurate path. With T = M R - 2^72 (so t = T / 2^72, |T| < 2^64, exact in
// integers) and u = t^2:
//     ln(1 + t) / t = E(u) - t O(u),  E = sum u^j/(2j+1),  O = sum u^j/(2j+2),
// both evaluated by Horner's rule on 256-bit fractions (E is kept as E/2).
// u <= 2^-16.8, and 16 terms leave a truncation error below 2^-264.
// Error budget in units of 2^-256 ("units"):
//   E/2, O: coefficient rounding 1/2 + truncated product 1 per step, damped
//           by u: < 1.6 units each;
//   H = E/2 - t O / 2: shifted product truncated (1) + |t|/2 * 1.6
//           -> |H - (ln(1+t)/t)/2| < 4 units (H ~ 1/2);
//   P = |T| H exactly, so |P - exact| < 4 |T|.
// In the two cells around 1, ln x = sign(t) P 2^-(256+63+8), error 4|T| + 4
// units of P: relative error < 2^-250.
// Otherwise ln x = e ln2 - ln r + ln(1+t) is summed in two's complement with
// 64 integer and 256 fraction bits: kLn2Fixed and -ln r are rounded (1/2
// unit, times |e| for ln 2), P >> 71 is truncated (1 unit, plus P's own error
// 4|T|/2^71 < 1): error <= |e|/2 + 4 units, and |ln x| >= 2^-10 = 2^246
// units, so the relative error is below 2^-231.
// The same evaluation on fractions of L limbs (64 L bits) with the series' first `terms` terms,
// the tables' entries truncated to their top L limbs: ln_accurate is L = 4 with the 16 terms
// and the bounds above. With L = 2 and 8 terms (ln_short, the software type's first path) the
// truncated tables, U (T^2 loses its low 16 bits) and the series' tail (< u^8 / 17 < 2^-138)
// add at most 1 unit (2^-128) each per Horner step: E/2 and O are within 3.1 units, H within
// 5, P within 5 |T|; ln x near 1 within 5 |T| + 5 units of P, elsewhere within |e| + 8 units
// of the sum. The bounds passed below, 8 |T| + 8 and |e| + 16, cover these with room.
template <int L, int terms>
detail::AccurateResult ln_fixed(int e, u64 M) {
    using namespace detail;
    constexpr int W = L + 1;
    constexpr int kFraction = 64 * L;
    constexpr int kTop = kLimbs - L;  // a table entry's top L limbs start here
    constexpr bool kFull = L == kLimbs;
    static_assert(terms <= kLnSeriesTerms);
    const unsigned idx = static_cast<unsigned>(((M >> (62 - kLnBits)) + 1) >> 1) - (1u << kLnBits);
    const u128 prod = static_cast<u128>(M) * kLnR[idx];
    const u128 one = static_cast<u128>(1) << (64 + kLnBits);
    const bool t_negative = prod < one;
    const u64 T = static_cast<u64>(t_negative ? one - prod : prod - one);

    // U = u * 2^(64 L) = T^2 * 2^(64 L - 144): exact for L = 4, truncated for L = 2.
    const u128 T2 = static_cast<u128>(T) * T;
    u64 U[L] = {};
    if constexpr (kFull) {
        constexpr unsigned kUShift = 128 - 2 * kLnBits;
        static_assert(kUShift > 64 && kUShift < 128);
        const u64 lo = static_cast<u64>(T2), hi = static_cast<u64>(T2 >> 64);
        constexpr unsigned s = kUShift - 64;
        U[1] = lo << s;
        U[2] = (lo >> (64 - s)) | (hi << s);
        U[3] = hi >> (64 - s);
    } else {
        static_assert(L == 2 && 2 * kLnBits == 16);
        const u128 shifted = T2 >> 16;
        U[0] = static_cast<u64>(shifted);
        U[1] = static_cast<u64>(shifted >> 64);
    }

    u64 E[L], O[L], tmp[L];
    std::memcpy(E, kLnSeriesE[terms - 1] + kTop, sizeof E);
    std::memcpy(O, kLnSeriesO[terms - 1] + kTop, sizeof O);
    for (int j = terms - 2; j >= 0; --j) {
        mul_frac<L>(E, U, tmp);
        add_to(tmp, kLnSeriesE[j] + kTop, L);
        std::memcpy(E, tmp, sizeof E);
        mul_frac<L>(O, U, tmp);
        add_to(tmp, kLnSeriesO[j] + kTop, L);
        std::memcpy(O, tmp, sizeof O);
    }

    // H = E/2 -+ |t| O / 2, with |t| O / 2 = T O / 2^(65 + kLnBits).
    u64 Wt[W], Wsh[W];
    mul_small<L>(T, O, Wt);
    shift_right(Wt, W, 65 + kLnBits, Wsh);
    u64 H[L];
    std::memcpy(H, E, sizeof H);
    if (t_negative)
        add_to(H, Wsh, L);
    else
        sub_from(H, Wsh, L);

    u64 P[W];
    mul_small<L>(T, H, P);  // ln(1+t) = sign(t) * P * 2^-(64 L + 63 + kLnBits)

    if ((e == 0 && idx == 0) || (e == -1 && idx == (1u << kLnBits))) {
        const u128 err = kFull ? static_cast<u128>(T) * 4 + 4 : static_cast<u128>(T) * 8 + 8;
        const Checked c = round_checked<W>(P, -(kFraction + 63 + kLnBits), err, t_negative);
        return {c.value, c.decided};
    }

    const unsigned ae = static_cast<unsigned>(e < 0 ? -e : e);
    u64 acc[W], lw[W] = {};
    mul_small<L>(ae, kLn2Fixed + kTop, acc);
    if (e < 0)
        negate(acc, W);
    std::memcpy(lw, kLnMinusLogR[idx] + kTop, sizeof(u64) * L);
    add_to(acc, lw, W);
    u64 Psh[W];
    shift_right(P, W, 63 + kLnBits, Psh);
    if (t_negative)
        sub_from(acc, Psh, W);
    else
        add_to(acc, Psh, W);
    const bool negative = acc[W - 1] >> 63;
    if (negative)
        negate(acc, W);
    const u128 err = kFull ? ae / 2 + 4 : ae + 16;
    const Checked c = round_checked<W>(acc, -kFraction, err, negative);
    return {c.value, c.decided};
}

detail::AccurateResult ln_accurate(int e, u64 M) {
    return ln_fixed<kLimbs, detail::kLnSeriesTerms>(e, M);
}

// The software type's first path for ln: the fixed-point evaluation on 128-bit fractions.
detail::AccurateResult ln_short(int e, u64 M) {
    return ln_fixed<2, 8>(e, M);
}

[[gnu::noinline, gnu::cold]] ExtendedReal ln_fallback(int e, u64 M) {
    g_ln_fallbacks.fetch_add(1, std::memory_order_relaxed);
    return ln_accurate(e, M).value;
}

[[gnu::always_inline]] inline ExtendedReal ln_finite_positive(int e, u64 M) {
#if TALVANE_EXTENDED_IS_SOFTWARE
    // The software type's arithmetic is slow next to its integer arithmetic: the fixed-point
    // evaluation on 128-bit fractions first, the 256-bit one when it cannot decide. Every
    // result but ln 1 = +0 is inexact, and raises inexact as the fast path's operations would.
    if (e == 0 && M == kTopBit)
        return 0.0_ext;
    RaiseExtendedFlags(kExtendedInexact);
    const detail::AccurateResult s = ln_short(e, M);
    if (__builtin_expect(s.decided, 1))
        return s.value;
    return ln_fallback(e, M);
#endif
    ExtendedReal r;
    if (__builtin_expect(ln_fast(e, M, r), 1))
        return r;
    return ln_fallback(e, M);
}

// Zeros, negative numbers, subnormals, infinities, NaNs and the invalid
// encodings (unnormals, pseudo-NaN/infinity, which x87 arithmetic rejects
// with FE_INVALID).
[[gnu::noinline]] ExtendedReal ln_special(ExtendedReal x, Bits b) {
    const unsigned ax = b.se & 0x7fff;
    const bool negative = b.se & 0x8000;
    if (ax == 0x7fff) {
        if (b.mant == kTopBit && !negative)
            return x;             // +inf
        if (b.mant == kTopBit) {  // -inf: invalid
            const ExtendedReal z = x - x;
            return z / z;
        }
        return x + x;  // NaN: quiet NaNs pass, signalling/pseudo ones raise FE_INVALID
    }
    if (ax == 0 && b.mant == 0)
        return -1.0_ext / Fabs(x);  // -inf, FE_DIVBYZERO
    if (negative) {
        const ExtendedReal z = x - x;  // 0, or NaN with FE_INVALID for unnormals
        return z / z;                 // NaN with FE_INVALID
    }
    if (ax != 0)
        return x + x;  // unnormal: FE_INVALID
    // Subnormal (or pseudo-denormal, integer bit set with exponent 0):
    // x = M * 2^-16445.
    const int lz = std::countl_zero(b.mant);
    return ln_finite_positive(-16382 - lz, b.mant << lz);
}

// ------------------------------------------------------------------------
// exp
//
// x = n C + r with C = ln2/256, n = nearest integer to x/C (from a rounded
// product, so |r| <= C (1/2 + 2^-28) <= 2^-9.5288), n = 256 k + j,
// 0 <= j < 256:
//     e^x = 2^k 2^(j/256) e^r.
// Reduction: n < 2^22 for |x| <= 11357; kExpCHi has 41 bits, so n*kExpCHi
// is exact, and r1 = x - n*kExpCHi is exact: both are multiples of
// min(ulp(x), 2^-49), |r1| <= 2^-9, and n != 0 implies |x| >= 2^-9.6, so r1
// is a multiple of 2^-73. With pc = RN(n kExpCLo), |pc| <= 2^-28.4,
//     |r - (r1 - pc)| <= 2^22 * 2^-116.3 + 2^-28.4 * 2^-65 <= 2^-92.8.
// rh = RN(r1 - pc) is the argument of the polynomial, d = r - rh with
// |d| <= 2^-74. ra = rh rounded to a multiple of 2^-40 (31 bits), and
// rbl = (r1 - ra) - pc = r - ra + O(2^-92.8): r1 - ra is exact (a multiple
// of 2^-73 below 2^-28), the subtraction of pc rounds by < 2^-106.
//
// With T = 2^(j/256) = thi + tlo (+ O(2^-97.02)), thi of 32 bits,
// |tlo| <= 2^-32:
//   T e^r = thi + thi ra                                  [S + E, exact]
//         + thi rh^2/2                                    [v]
//         + T rh^3 Q(rh)                                  [u]
//         + thi rbl + tlo (1 + rh + rh^2/2)               [small]
//         + O(2^-82.5),
// where Q (degree 3, from the generator) has |rh^3 (g - Q)| <= 2^-82.0 and
// the O() collects T d rh (<= 2^-82.5), d^2 and tlo d. thi ra is exact
// (32 x 31 bits) and FastTwoSum(thi, thi ra) = S + E exactly. Errors
// relative to T e^r (>= 0.998 T):
//   polynomial 2^-82.0; neglected terms 2^-83.5;
//   v = RN(thi * RN(rh^2)/2), |v| <= 2^-19.06: the two roundings add
//     2^-85 + 2^-84.06 (relative to thi), together <= 2^-83.5;
//   u ~ T rh^3 / 6 <= 2^-30.5 with a few roundings: < 2^-92;
//   the small terms (each below 2^-31): < 2^-94 together;
//   lo = v + (small + u): one rounding at |lo| <= 2^-19.05 T: 2^-84;
//   reduction 2^-92.8, table 2^-97.
// Total <= 2^-82.0 + 2^-83.5 + 2^-83.5 + 2^-84 + 2^-90 <= 2^-81.03, i.e.
// at most 2^-80.03 in absolute terms since T e^r <= 2.006.
//
// Rounding test (ziv_round): y = e^x / 2^k is within 2^-80.03 of S + lo, and
// lo -/+ kExpErr are rounded by at most 2^-64 |lo| <= 2^-83, so
// kExpErr = 2^-79 suffices. The final scaling by 2^k is exact for normal
// results.
constexpr ExtendedReal kExpErr = 0x1p-79_ext;

struct ExpCore {
    ExtendedReal h;  // e^x = h * 2^k when ok
    int k;
    bool ok;
};

// 2^k for -16382 <= k <= 16383, as 2^(1024 a - 16382) * 2^b with
// 0 <= b < 1024, the second factor built as a double from its bits.
inline ExtendedReal pow2(int k) {
    const unsigned kk = static_cast<unsigned>(k + 16382);
    const double d = std::bit_cast<double>(static_cast<u64>((kk & 1023) + 1023) << 52);
    return d * detail::kExpScale[kk >> 10];
}

// |x| in [2^-65, 11357]. The statements are ordered so that at most eight
// values are live at any point: the x87 register stack then holds them all,
// and no 80-bit spill (a slow store/reload round trip) is needed.
[[gnu::always_inline]] inline ExpCore exp_core(ExtendedReal x) {
    using namespace detail;
    constexpr ExtendedReal kRound = 0x1.8p63_ext;  // adding it rounds |y| < 2^62 to an integer
    constexpr ExtendedReal kGrid = 0x1.8p23_ext;   // adding it rounds |z| < 2^22 to a multiple of 2^-40
    const ExtendedReal nf = (x * kExpInvC + kRound) - kRound;
    const int n = static_cast<int>(static_cast<double>(nf));  // exact, |n| < 2^23
    const ExtendedReal r1 = x - nf * kExpCHi;
    const ExtendedReal pc = nf * kExpCLo;
    const ExtendedReal rh = r1 - pc;
    const ExtendedReal ra = (rh + kGrid) - kGrid;
    const ExtendedReal rbl = materialize((r1 - ra) - pc);

    // Q(rh) doubled: coefficients 2 c3 .. 2 c6 (exact), multiplied by rh^3/2.
    const ExtendedReal* c = kExpPoly;
    const ExtendedReal p2 = rh * rh;
    const ExtendedReal q = (2 * c[0] + 2 * c[1] * rh) + p2 * (2 * c[2] + 2 * c[3] * rh);
    const ExtendedReal h2 = 0.5_ext * p2;
    const ExtendedReal w = materialize((h2 * rh) * q);

    const ExpEntry& T = kExpTable[n & ((1 << kExpBits) - 1)];
    const ExtendedReal thi = T.hi, tlo = T.lo;
    ExtendedReal acc = (thi + tlo) * w;    // u
    acc = (acc + tlo * (rh + h2)) + tlo;  // + tlo (1 + rh + rh^2/2)
    acc = acc + thi * rbl;
    ExtendedReal S, E;
    fast_two_sum(thi, thi * ra, S, E);
    acc = acc + E;                          // small + u
    const ExtendedReal lo = thi * h2 + acc;  // v + (small + u)
    ExtendedReal h;
    const bool ok = ziv_round(S, lo, kExpErr, h);
    return {h, n >> kExpBits, ok};
}

// Accurate path for 2^-65 <= |x| <= 11400 (values as in exp_core with
// n = floor(x / C), so that 0 <= r < C and all series terms are positive):
//   X = |x| 2^256 is exact in 64 + 256 bits (ulp(x) >= 2^-128);
//   r = x - n C with C rounded to 256 bits: error <= |n|/2 units (2^-256);
//   G = sum_{i<=22} r^i / (2 (i+1)!) in [1/2, 0.51), Horner: < 1.6 units,
//       truncation of the series < 2^-264;
//   V = T/2 + 2 (T/2) (r G), T/2 = 2^(j/256)/2 rounded to 256 bits:
//       r G truncated (1 + 2^-8 * 1.6), times T/2 truncated (1 + 1.02 +
//       0.01), doubled, plus 1/2 for T/2: < 4.6 units; the error of r adds
//       V |dr| <= |n|/2 units.
// So e^x = V 2^(k+1-256) with |error| <= |n|/2 + 8 units of V, V >= 2^255:
// relative error below 2^-231.
// The same evaluation on fractions of L limbs with the series' first `terms` terms, the tables'
// entries truncated to their top L limbs: exp_accurate_impl is L = 4 with the 23 terms and the
// bound above. With L = 2 and 13 terms (exp_short, the software type's first path; x is then
// within 11355 and ulp(x) >= 2^-128, so X is exact) C truncated makes r err by up to |n|
// units, and V by as many; the truncated coefficients, products and table entry add under 8
// units; the series' tail is below r^13 / (2 * 14!) < 2^-147. The bound passed, |n| + 16
// units of V >= 2^127, covers these.
template <int L, int terms>
detail::AccurateResult exp_fixed(ExtendedReal x, bool* overflow) {
    using namespace detail;
    constexpr int W = L + 1;
    constexpr int kFraction = 64 * L;
    constexpr int kTop = kLimbs - L;
    constexpr bool kFull = L == kLimbs;
    static_assert(terms <= kExpSeriesTerms);
    const Bits b = bits_of(x);
    const bool x_negative = b.se & 0x8000;
    const int ex = static_cast<int>(b.se & 0x7fff) - kBias;

    u64 X[W] = {};  // |x| * 2^(64 L) = M * 2^(ex + 64 L - 63)
    {
        const unsigned s = static_cast<unsigned>(ex + kFraction - 63);
        const unsigned limb = s / 64, off = s % 64;
        X[limb] = b.mant << off;
        if (off)
            X[limb + 1] = b.mant >> (64 - off);
    }

    int n = static_cast<int>(static_cast<double>(x * kExpInvC));
    u64 D[W];
    for (;;) {
        u64 NC[W];
        const unsigned an = static_cast<unsigned>(n < 0 ? -n : n);
        mul_small<L>(an, kExpCFixed + kTop, NC);
        std::memcpy(D, X, sizeof D);
        if (x_negative)
            negate(D, W);
        if (n < 0)
            add_to(D, NC, W);
        else
            sub_from(D, NC, W);
        if (D[W - 1] >> 63) {  // r < 0
            --n;
            continue;
        }
        u64 Dc[W], Cw[W] = {};
        std::memcpy(Dc, D, sizeof Dc);
        std::memcpy(Cw, kExpCFixed + kTop, sizeof(u64) * L);
        if (!sub_from(Dc, Cw, W)) {  // r >= C
            ++n;
            continue;
        }
        break;
    }

    u64 G[L], tmp[L];
    std::memcpy(G, kExpSeries[terms - 1] + kTop, sizeof G);
    for (int i = terms - 2; i >= 0; --i) {
        mul_frac<L>(G, D, tmp);
        add_to(tmp, kExpSeries[i] + kTop, L);
        std::memcpy(G, tmp, sizeof G);
    }
    const unsigned j = static_cast<unsigned>(n) & ((1u << kExpBits) - 1);
    const int k = n >> kExpBits;
    u64 Q1[L], Q2[L];
    mul_frac<L>(D, G, Q1);
    mul_frac<L>(kExpTFixed[j] + kTop, Q1, Q2);
    u64 V[W] = {}, Q2x2[W] = {};
    std::memcpy(V, kExpTFixed[j] + kTop, sizeof(u64) * L);
    std::memcpy(Q2x2, Q2, sizeof Q2);
    add_to(V, Q2x2, W);
    add_to(V, Q2x2, W);
    const unsigned an = static_cast<unsigned>(n < 0 ? -n : n);
    const u128 err = kFull ? an / 2 + 8 : an + 16;
    const Checked c = round_checked<W>(V, k + 1 - kFraction, err, false);
    *overflow = c.overflow;
    return {c.value, c.decided};
}

detail::AccurateResult exp_accurate_impl(ExtendedReal x, bool* overflow) {
    return exp_fixed<kLimbs, detail::kExpSeriesTerms>(x, overflow);
}

// The software type's first path for exp: the fixed-point evaluation on 128-bit fractions,
// for |x| in [2^-65, 11355].
detail::AccurateResult exp_short(ExtendedReal x) {
    bool overflow;
    return exp_fixed<2, 13>(x, &overflow);
}

void raise_underflow() {
#if TALVANE_EXTENDED_IS_SOFTWARE
    RaiseExtendedFlags(kExtendedUnderflow | kExtendedInexact);
#else
    volatile ExtendedReal tiny = kSmallestNormal;
    tiny = tiny * 0x1p-100_ext;  // rounds to zero: FE_UNDERFLOW | FE_INEXACT
#endif
}

[[gnu::noinline, gnu::cold]] ExtendedReal exp_fallback(ExtendedReal x) {
    g_exp_fallbacks.fetch_add(1, std::memory_order_relaxed);
    bool overflow;
    return exp_accurate_impl(x, &overflow).value;
}

// |x| in [2^-65, 11355]: normal results.
inline ExtendedReal exp_main_range(ExtendedReal x) {
#if TALVANE_EXTENDED_IS_SOFTWARE
    // As for ln: the fixed-point evaluation on 128-bit fractions first; every result here is
    // inexact.
    RaiseExtendedFlags(kExtendedInexact);
    const detail::AccurateResult s = exp_short(x);
    if (__builtin_expect(s.decided, 1))
        return s.value;
    return exp_fallback(x);
#endif
    const ExpCore c = exp_core(x);
    if (__builtin_expect(c.ok, 1))
        return c.h * pow2(c.k);
    return exp_fallback(x);
}

// |x| >= 8192, infinities, NaNs and invalid encodings.
[[gnu::noinline]] ExtendedReal exp_large(ExtendedReal x, Bits b) {
    const unsigned ax = b.se & 0x7fff;
    const bool negative = b.se & 0x8000;
    if (ax == 0x7fff) {
        if (b.mant == kTopBit)
            return negative ? 0.0_ext : x;  // e^-inf = +0, e^inf = inf
        return x + x;
    }
    if (!(b.mant & kTopBit))
        return x + x;  // unnormal: FE_INVALID
    if (!negative) {
        if (x <= 11355.0_ext)
            return exp_main_range(x);
        if (x >= 11357.0_ext)
            return x * kTwoTo16383;  // overflow: +inf, FE_OVERFLOW | FE_INEXACT
        // Result near the top of the range: 2^k may not be representable, so
        // scale by 2^(k-1) and double (overflowing correctly if h 2^k does).
        const ExpCore c = exp_core(x);
        if (c.ok)
            return (c.h * pow2(c.k - 1)) * 2.0_ext;
        g_exp_fallbacks.fetch_add(1, std::memory_order_relaxed);
        bool overflow;
        const ExtendedReal v = exp_accurate_impl(x, &overflow).value;
        return overflow ? x * kTwoTo16383 : v;
    }
    if (x >= -11355.0_ext)
        return exp_main_range(x);
    if (x <= -11400.0_ext) {  // e^x < 2^-16446.9: rounds to +0
        raise_underflow();
        return 0.0_ext;
    }
    // Subnormal or near-subnormal results: the accurate path rounds directly
    // onto the subnormal grid (no double rounding).
    bool overflow;
    const ExtendedReal v = exp_accurate_impl(x, &overflow).value;
    if (v < kSmallestNormal)
        raise_underflow();
    return v;
}

}  // namespace

ExtendedReal ln(ExtendedReal x) {
    const Bits b = bits_of(x);
    if (__builtin_expect(b.se - 1u >= 0x7ffeu || !(b.mant & kTopBit), 0))
        return ln_special(x, b);
    return ln_finite_positive(static_cast<int>(b.se) - kBias, b.mant);
}

ExtendedReal exp(ExtendedReal x) {
    // x is read from its argument slot where it is used, rather than loaded
    // once and kept across the range checks (GCC would copy it to a second
    // stack slot for that).
    const ExtendedReal* px = &x;
#if !TALVANE_EXTENDED_IS_SOFTWARE
    asm("" : "+r"(px));
#endif
    const Bits b = bits_of(*px);
    const unsigned ax = b.se & 0x7fff;
    // |x| < 2^-65: e^x rounds to 1 (for x = 2^-64 it would not); 1 + x gives
    // exactly that, raises FE_INEXACT for x != 0 and keeps exp(0) = 1 exact.
    if (ax < kBias - 65)
        return 1.0_ext + *px;
    if (__builtin_expect(ax >= kBias + 13 || !(b.mant & kTopBit), 0))
        return exp_large(*px, b);
    return exp_main_range(*px);
}

namespace detail {

AccurateResult LnAccurate(ExtendedReal x) {
    const Bits b = bits_of(x);
    const unsigned ax = b.se & 0x7fff;
    if ((b.se & 0x8000) || ax == 0x7fff || (ax == 0 && b.mant == 0) ||
        (ax != 0 && !(b.mant & kTopBit)))
        return {ln(x), true};
    if (ax == 0) {
        const int lz = std::countl_zero(b.mant);
        return ln_accurate(-16382 - lz, b.mant << lz);
    }
    return ln_accurate(static_cast<int>(ax) - kBias, b.mant);
}

AccurateResult ExpAccurate(ExtendedReal x) {
    const Bits b = bits_of(x);
    const unsigned ax = b.se & 0x7fff;
    if (ax < kBias - 65 || ax == 0x7fff || !(b.mant & kTopBit) || x > 11357.0_ext || x < -11400.0_ext)
        return {exp(x), true};
    bool overflow;
    return exp_accurate_impl(x, &overflow);
}

AccurateResult LnShort(ExtendedReal x) {
    const Bits b = bits_of(x);
    const unsigned ax = b.se & 0x7fff;
    if ((b.se & 0x8000) || ax == 0x7fff || (ax == 0 && b.mant == 0) ||
        (ax != 0 && !(b.mant & kTopBit)))
        return {ln(x), true};
    if (ax == 0) {
        const int lz = std::countl_zero(b.mant);
        return ln_short(-16382 - lz, b.mant << lz);
    }
    return ln_short(static_cast<int>(ax) - kBias, b.mant);
}

AccurateResult ExpShort(ExtendedReal x) {
    const Bits b = bits_of(x);
    const unsigned ax = b.se & 0x7fff;
    if (ax < kBias - 65 || ax == 0x7fff || !(b.mant & kTopBit) ||
        !(x <= 11355.0_ext && x >= -11355.0_ext))
        return {exp(x), true};
    return exp_short(x);
}

bool LnFast(ExtendedReal x, ExtendedReal* result) {
    const Bits b = bits_of(x);
    const unsigned ax = b.se & 0x7fff;
    if ((b.se & 0x8000) || ax == 0x7fff || (ax == 0 && b.mant == 0) ||
        (ax != 0 && !(b.mant & kTopBit)))
        return false;
    int e = static_cast<int>(ax) - kBias;
    u64 M = b.mant;
    if (ax == 0) {
        const int lz = std::countl_zero(M);
        M <<= lz;
        e = -16382 - lz;
    }
    return ln_fast(e, M, *result);
}

bool ExpFast(ExtendedReal x, ExtendedReal* result) {
    const Bits b = bits_of(x);
    const unsigned ax = b.se & 0x7fff;
    if (ax < kBias - 65 || ax == 0x7fff || !(b.mant & kTopBit) ||
        !(x <= 11355.0_ext && x >= -11355.0_ext))
        return false;
    const ExpCore c = exp_core(x);
    if (!c.ok)
        return false;
    *result = c.h * pow2(c.k);
    return true;
}

std::uint64_t LnFallbackCount() {
    return g_ln_fallbacks.load(std::memory_order_relaxed);
}
std::uint64_t ExpFallbackCount() {
    return g_exp_fallbacks.load(std::memory_order_relaxed);
}

}  // namespace detail
}  // namespace talvane
