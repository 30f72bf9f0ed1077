// Tests of talvane::ln / talvane::exp against GNU MPFR.
//
// The reference is MPFR at precision 64 with round-to-nearest, with the
// exponent range of the x87 format and mpfr_subnormalize, so that it yields
// exactly the correctly rounded extended value, subnormals included. Values
// pass to and from MPFR by their significand and exponent, never through a
// long double, so the tests hold where ExtendedReal is the software type.
// Results are compared bit for bit.
#include <gtest/gtest.h>

#include <cstdint>  // before mpfr.h, which then declares its intmax_t functions

#include <mpfr.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "distrib/ln_exp.h"
#include "extended/extended_real.h"
#include "support/extended_print.h"

namespace {

using talvane::ExtendedBits;
using talvane::ExtendedConstant;
using talvane::ExtendedReal;
using talvane::operator""_ext;
using Limits = std::numeric_limits<ExtendedReal>;

static_assert(Limits::digits == 64);

// The flags raised since ClearFlags(), as FE_ bits: the hardware's and, where ExtendedReal is
// the software type, its own.
void ClearFlags() {
    std::feclearexcept(FE_ALL_EXCEPT);
#if TALVANE_EXTENDED_IS_SOFTWARE
    talvane::ClearExtendedFlags();
#endif
}

int RaisedFlags(int mask) {
    int raised = std::fetestexcept(FE_ALL_EXCEPT);
#if TALVANE_EXTENDED_IS_SOFTWARE
    const unsigned extended = talvane::ExtendedFlags();
    if (extended & talvane::kExtendedInvalid)
        raised |= FE_INVALID;
    if (extended & talvane::kExtendedDivideByZero)
        raised |= FE_DIVBYZERO;
    if (extended & talvane::kExtendedOverflow)
        raised |= FE_OVERFLOW;
    if (extended & talvane::kExtendedUnderflow)
        raised |= FE_UNDERFLOW;
    if (extended & talvane::kExtendedInexact)
        raised |= FE_INEXACT;
#endif
    return raised & mask;
}

// Keeps a call's argument out of constant folding.
ExtendedReal Opaque(ExtendedReal x) {
#if TALVANE_EXTENDED_IS_SOFTWARE
    return x;  // the software operations are calls, never folded
#else
    volatile ExtendedReal v = x;
    return v;
#endif
}

ExtendedReal FromParts(std::uint64_t mant, unsigned se) {
    return talvane::ExtendedFromBits({mant, static_cast<std::uint16_t>(se)});
}

// The value exactly, into an MPFR number of at least 64 bits.
void SetExact(mpfr_t r, ExtendedReal x) {
    const ExtendedBits bits = talvane::ExtendedBitsOf(x);
    const bool negative = (bits.signExponent & 0x8000) != 0;
    const int biased = bits.signExponent & 0x7fff;
    if (biased == 0x7fff) {
        if ((bits.significand << 1) == 0)
            mpfr_set_inf(r, negative ? -1 : 1);
        else
            mpfr_set_nan(r);
        return;
    }
    // significand × 2^(exponent - 63), the exponent of a denormal being that of the smallest
    // normal
    mpfr_set_uj_2exp(r, bits.significand, std::max(biased, 1) - 16383 - 63, MPFR_RNDN);
    if (negative)
        mpfr_neg(r, r, MPFR_RNDN);
}

// An MPFR number of 64 bits that the extended format holds (rounded and subnormalized to it).
ExtendedReal FromMpfr(const mpfr_t y) {
    if (mpfr_nan_p(y))
        return Limits::quiet_NaN();
    const bool negative = mpfr_signbit(y) != 0;
    if (mpfr_inf_p(y))
        return negative ? -Limits::infinity() : Limits::infinity();
    const auto sign = static_cast<std::uint16_t>(negative ? 0x8000 : 0);
    if (mpfr_zero_p(y))
        return talvane::ExtendedFromBits({0, sign});
    mpz_t m;
    mpz_init(m);
    const long exponent = mpfr_get_z_2exp(m, y);  // |y| = |m| × 2^exponent, 2^63 <= |m| < 2^64
    mpz_abs(m, m);
    std::uint64_t significand = 0;
    std::size_t words = 0;
    mpz_export(&significand, &words, -1, sizeof significand, 0, 0, m);
    mpz_clear(m);
    EXPECT_EQ(words, 1u);
    EXPECT_EQ(significand >> 63, 1u) << "an MPFR number of other than 64 bits";
    const long biased = exponent + 63 + 16383;
    if (biased >= 1)
        return talvane::ExtendedFromBits({significand, static_cast<std::uint16_t>(sign | biased)});
    const long shift = 1 - biased;  // a denormal
    EXPECT_LT(shift, 64);
    EXPECT_EQ(significand & ((std::uint64_t{1} << shift) - 1), 0u) << "not subnormalized";
    return talvane::ExtendedFromBits({significand >> shift, sign});
}

enum class Fn { kLn, kExp };

const char* Name(Fn f) {
    return f == Fn::kLn ? "ln" : "exp";
}

// MPFR reference emulating the x87 double-extended format.
class Reference {
  public:
    Reference() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
        mpfr_set_emin(Limits::min_exponent - Limits::digits + 1);  // 2^-16445 = 0.5 * 2^emin
        mpfr_set_emax(Limits::max_exponent);
        mpfr_init2(x_, Limits::digits);
        mpfr_init2(y_, Limits::digits);
    }
    ~Reference() {
        mpfr_clear(x_);
        mpfr_clear(y_);
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    ExtendedReal operator()(Fn f, ExtendedReal x) {
        SetExact(x_, x);
        int inex = f == Fn::kLn ? mpfr_log(y_, x_, MPFR_RNDN) : mpfr_exp(y_, x_, MPFR_RNDN);
        inex = mpfr_subnormalize(y_, inex, MPFR_RNDN);
        return FromMpfr(y_);
    }

  private:
    mpfr_exp_t emin_, emax_;
    mpfr_t x_, y_;
};

ExtendedReal Eval(Fn f, ExtendedReal x) {
    return f == Fn::kLn ? talvane::ln(x) : talvane::exp(x);
}

talvane::detail::AccurateResult EvalAccurate(Fn f, ExtendedReal x) {
    return f == Fn::kLn ? talvane::detail::LnAccurate(x) : talvane::detail::ExpAccurate(x);
}

talvane::detail::AccurateResult EvalShort(Fn f, ExtendedReal x) {
    return f == Fn::kLn ? talvane::detail::LnShort(x) : talvane::detail::ExpShort(x);
}

std::uint64_t Fallbacks(Fn f) {
    return f == Fn::kLn ? talvane::detail::LnFallbackCount() : talvane::detail::ExpFallbackCount();
}

// Bitwise equality of the 80 significant bits; all NaNs compare equal.
bool SameValue(ExtendedReal a, ExtendedReal b) {
    if (talvane::IsNan(a) || talvane::IsNan(b))
        return talvane::IsNan(a) && talvane::IsNan(b);
    const ExtendedBits x = talvane::ExtendedBitsOf(a), y = talvane::ExtendedBitsOf(b);
    return x.significand == y.significand && x.signExponent == y.signExponent;
}

// The text glibc's %La gives for the x87 value, from the bits: the significand's top four bits
// before the point, the other 60 after it, trailing zeros dropped ("0xe.4a782505119a6afp-4",
// "0x8p+15997", "0x0.0002p-16385", "-0x0p+0"), as the hard cases are written.
std::string Hex(ExtendedReal x) {
    const ExtendedBits bits = talvane::ExtendedBitsOf(x);
    const bool negative = (bits.signExponent & 0x8000) != 0;
    const int biased = bits.signExponent & 0x7fff;
    if (biased == 0x7fff && (bits.significand << 1) != 0)
        return negative ? "-nan" : "nan";
    if (biased == 0x7fff)
        return negative ? "-inf" : "inf";
    char fraction[17];
    std::snprintf(
        fraction, sizeof fraction, "%015llx",
        static_cast<unsigned long long>(bits.significand & ((std::uint64_t{1} << 60) - 1)));
    std::string rest = fraction;
    rest.erase(rest.find_last_not_of('0') + 1);
    const int exponent = bits.significand == 0 ? 0 : std::max(biased, 1) - 16383 - 3;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s0x%x%s%sp%+d", negative ? "-" : "",
                  static_cast<unsigned>(bits.significand >> 60), rest.empty() ? "" : ".",
                  rest.c_str(), exponent);
    return buf;
}

constexpr int kBadFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Compares f on all arguments with MPFR; returns the number of mismatches and
// reports the first few. Also checks that no invalid / divide-by-zero /
// overflow flag was raised by the whole batch (all arguments must have a
// finite result in the function's domain).
int CheckBatch(Fn f, const std::vector<ExtendedReal>& xs, const char* what) {
    Reference ref;
    std::vector<ExtendedReal> got(xs.size());
    ClearFlags();
    for (size_t i = 0; i < xs.size(); ++i)
        got[i] = Eval(f, xs[i]);
    const int flags = RaisedFlags(kBadFlags);
    EXPECT_EQ(flags, 0) << what << ": spurious floating-point exception flags " << flags;
    int bad = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        const ExtendedReal want = ref(f, xs[i]);
        if (!SameValue(got[i], want)) {
            if (++bad <= 10)
                ADD_FAILURE() << what << ": " << Name(f) << "(" << Hex(xs[i])
                              << ") = " << Hex(got[i]) << ", correctly rounded " << Hex(want);
        }
    }
    return bad;
}

// ---------------------------------------------------------------------------
// Random arguments.

// Each draw from the engine is a statement of its own: the order of two draws in one
// expression is unspecified, and would give other arguments with another compiler or where an
// operator is a call (the software type's are).
using Generator = ExtendedReal (*)(std::mt19937_64&);

ExtendedReal Unit53(std::mt19937_64& g) {
    return static_cast<ExtendedReal>(g() >> 11) * 0x1p-53_ext;
}
// A factor in [1, 2) with all 64 significand bits random.
ExtendedReal Fine(std::mt19937_64& g) {
    return 1 + static_cast<ExtendedReal>(g() >> 1) * 0x1p-63_ext;
}

// Positive finite extended values, uniform in their bit patterns (every binade
// equally likely, subnormals included).
ExtendedReal LnAllBits(std::mt19937_64& g) {
    for (;;) {
        const unsigned se = static_cast<unsigned>(g() % 0x7fff);
        const std::uint64_t m = g();
        const ExtendedReal x = FromParts(se ? m | (std::uint64_t{1} << 63) : m >> 1, se);
        if (x > 0)
            return x;
    }
}
ExtendedReal LnLogUniform(std::mt19937_64& g) {  // [1e-10, 1e10]
    const ExtendedReal e = Unit53(g) * 20 - 10;
    return static_cast<ExtendedReal>(std::pow(10.0, static_cast<double>(e))) * Fine(g) * 0.5_ext;
}
ExtendedReal LnUnitInterval(std::mt19937_64& g) {  // (0, 1), as uniform variates are
    return static_cast<ExtendedReal>(g() | 1) * 0x1p-64_ext;
}
ExtendedReal LnUpTo2e9(std::mt19937_64& g) {
    const ExtendedReal u = Unit53(g);
    return 1 + u * 2e9_ext * Fine(g) * 0.5_ext;
}

// exp arguments uniform in bits over |x| in [2^-80, 2^14) with a result that
// is finite (x <= 11356.5).
ExtendedReal ExpAllBits(std::mt19937_64& g) {
    for (;;) {
        const unsigned e = 0x3fff - 80 + static_cast<unsigned>(g() % 94);
        const unsigned sign = static_cast<unsigned>(g() & 1) << 15;
        const ExtendedReal x = FromParts(g() | (std::uint64_t{1} << 63), e | sign);
        if (x <= 11356.5_ext && x >= -11400.0_ext)
            return x;
    }
}
ExtendedReal ExpWholeRange(std::mt19937_64& g) {  // uniform over [-11400, 11356.5]
    const ExtendedReal u = Unit53(g);
    return -11400 + u * (11400 + 11356.5_ext) * Fine(g) * 0.5_ext;
}
ExtendedReal ExpProgramRange(std::mt19937_64& g) {  // uniform over [-1e4, 1e4]
    const ExtendedReal u = Unit53(g);
    return (u * 2 - 1) * 1e4_ext * Fine(g) * 0.5_ext;
}
ExtendedReal ExpSmall(std::mt19937_64& g) {  // log-uniform |x| in [2^-70, 1], both signs
    const int e = -70 + static_cast<int>(g() % 70);
    const ExtendedReal x = talvane::Ldexp(Fine(g), e);
    return (g() & 1) ? -x : x;
}

struct RandomRange {
    const char* name;
    Fn fn;
    Generator gen;
    int count;  // in the optimized build
};

// At least 10^6 arguments per function uniform in bits over the whole range,
// plus the ranges the program uses.
const RandomRange kRandomRanges[] = {
    {"ln_all_bit_patterns", Fn::kLn, LnAllBits, 1'000'000},
    {"ln_log_uniform_1em10_1e10", Fn::kLn, LnLogUniform, 500'000},
    {"ln_uniform_0_1", Fn::kLn, LnUnitInterval, 250'000},
    {"ln_uniform_1_2e9", Fn::kLn, LnUpTo2e9, 250'000},
    {"exp_all_bit_patterns", Fn::kExp, ExpAllBits, 1'000'000},
    {"exp_uniform_whole_range", Fn::kExp, ExpWholeRange, 250'000},
    {"exp_uniform_pm1e4", Fn::kExp, ExpProgramRange, 500'000},
    {"exp_log_uniform_small", Fn::kExp, ExpSmall, 250'000},
};

void PrintTo(const RandomRange& r, std::ostream* os) {
    *os << r.name;
}

class RandomArguments : public testing::TestWithParam<RandomRange> {};

TEST_P(RandomArguments, MatchMpfr) {
    const RandomRange& r = GetParam();
    std::mt19937_64 rng(0x5eed0000u + static_cast<unsigned>(std::strlen(r.name)) * 7919u +
                        static_cast<unsigned>(r.name[1]));
    const int n = r.count;
    std::vector<ExtendedReal> xs(n);
    for (auto& x : xs)
        x = r.gen(rng);
    const std::uint64_t before = Fallbacks(r.fn);
    EXPECT_EQ(CheckBatch(r.fn, xs, r.name), 0);
    const std::uint64_t fallbacks = Fallbacks(r.fn) - before;
    std::cout << "[ stats    ] " << r.name << ": " << n << " arguments, " << fallbacks
              << " fast-path fallbacks\n";
    RecordProperty("arguments", n);
    RecordProperty("fallbacks", static_cast<int>(fallbacks));
    // The fast paths' rounding tests reject well under 0.1% of arguments.
    EXPECT_LT(fallbacks * 1000, static_cast<std::uint64_t>(n)) << "rounding test rejects too often";
}

INSTANTIATE_TEST_SUITE_P(LnExp, RandomArguments, testing::ValuesIn(kRandomRanges),
                         [](const auto& info) { return std::string(info.param.name); });

// The accurate paths alone (the fast paths rarely fall through to them).
const RandomRange kAccurateRanges[] = {
    {"ln_all_bit_patterns", Fn::kLn, LnAllBits, 60'000},
    {"ln_log_uniform_1em10_1e10", Fn::kLn, LnLogUniform, 40'000},
    {"ln_uniform_0_1", Fn::kLn, LnUnitInterval, 20'000},
    {"exp_all_bit_patterns", Fn::kExp, ExpAllBits, 60'000},
    {"exp_uniform_whole_range", Fn::kExp, ExpWholeRange, 20'000},
    {"exp_uniform_pm1e4", Fn::kExp, ExpProgramRange, 40'000},
};

class AccuratePath : public testing::TestWithParam<RandomRange> {};

TEST_P(AccuratePath, MatchesMpfrAndCertifiesRounding) {
    const RandomRange& r = GetParam();
    std::mt19937_64 rng(0xacc0000u + static_cast<unsigned>(std::strlen(r.name)));
    const int n = r.count;
    Reference ref;
    int bad = 0, undecided = 0;
    for (int i = 0; i < n; ++i) {
        const ExtendedReal x = r.gen(rng);
        const talvane::detail::AccurateResult a = EvalAccurate(r.fn, x);
        const ExtendedReal want = ref(r.fn, x);
        if (!a.decided && ++undecided <= 5)
            ADD_FAILURE() << Name(r.fn) << " accurate path undecided at " << Hex(x);
        if (!SameValue(a.value, want) && ++bad <= 10)
            ADD_FAILURE() << Name(r.fn) << " accurate path at " << Hex(x) << ": " << Hex(a.value)
                          << ", correctly rounded " << Hex(want);
    }
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(undecided, 0);
}

INSTANTIATE_TEST_SUITE_P(LnExp, AccuratePath, testing::ValuesIn(kAccurateRanges),
                         [](const auto& info) { return std::string(info.param.name); });

// The fixed-point paths on 128-bit fractions alone (ln's and exp's first path where
// ExtendedReal is the software type): a result they certify is the correctly rounded one, and
// they certify nearly every argument.
class ShortPath : public testing::TestWithParam<RandomRange> {};

TEST_P(ShortPath, MatchesMpfrWhereItDecidesAndDecidesNearlyAlways) {
    const RandomRange& r = GetParam();
    std::mt19937_64 rng(0x5407000u + static_cast<unsigned>(std::strlen(r.name)));
    const int n = r.count;
    Reference ref;
    int bad = 0, undecided = 0;
    for (int i = 0; i < n; ++i) {
        const ExtendedReal x = r.gen(rng);
        const talvane::detail::AccurateResult a = EvalShort(r.fn, x);
        if (!a.decided) {
            ++undecided;
            continue;
        }
        const ExtendedReal want = ref(r.fn, x);
        if (!SameValue(a.value, want) && ++bad <= 10)
            ADD_FAILURE() << Name(r.fn) << " 128-bit path at " << Hex(x) << ": " << Hex(a.value)
                          << ", correctly rounded " << Hex(want);
    }
    EXPECT_EQ(bad, 0);
    EXPECT_LT(undecided * 1000, n) << "the 128-bit path declines too often";
}

INSTANTIATE_TEST_SUITE_P(LnExp, ShortPath, testing::ValuesIn(kAccurateRanges),
                         [](const auto& info) { return std::string(info.param.name); });

// An inexact result raises inexact and no other flag, whichever path computed it: arguments
// the program meets, and exp's results nearest the bottom of the normal range (above the
// threshold of the subnormal results, so without underflow).
TEST(Flags, InexactAloneForEveryInexactResult) {
    std::mt19937_64 rng(0xf1a95u);
    std::vector<std::pair<Fn, ExtendedReal>> cases;
    for (int i = 0; i < 2000; ++i) {
        cases.push_back({Fn::kLn, LnLogUniform(rng)});
        cases.push_back({Fn::kLn, LnAllBits(rng)});
        cases.push_back({Fn::kExp, ExpProgramRange(rng)});
        cases.push_back({Fn::kExp, ExpAllBits(rng)});
    }
    for (const ExtendedReal x : {-11355.0_ext, -11354.5_ext, -11340.0_ext, 11354.5_ext})
        cases.push_back({Fn::kExp, x});
    for (const ExtendedReal x : {1.0_ext + 0x1p-63_ext, 1.0_ext - 0x1p-64_ext, 0.5_ext, 2.0_ext})
        cases.push_back({Fn::kLn, x});
    int checked = 0;
    for (const auto& [f, x] : cases) {
        if (f == Fn::kExp && (x > 11355.0_ext || x < -11355.0_ext))
            continue;  // overflow or results below the normal range
        const std::uint64_t before = Fallbacks(f);
        ClearFlags();
        const ExtendedReal y = Eval(f, x);
        const int flags = RaisedFlags(FE_ALL_EXCEPT);
        if (Fallbacks(f) != before)
            continue;  // the x87 build's accurate path raises none
        ++checked;
        EXPECT_EQ(flags, FE_INEXACT) << Name(f) << "(" << Hex(x) << ") = " << Hex(y);
    }
    EXPECT_GT(checked, 7900);
}

// ---------------------------------------------------------------------------
// Hard cases: arguments whose exact result is within 2^-k ulp of a rounding
// midpoint, found with MPFR by tools/ln_exp_hard_cases.cpp.

struct HardCase {
    bool is_exp;
    ExtendedReal x;
    double k;
};

const HardCase kHardCases[] = {
#include "ln_exp_hard_cases.inc"
};

TEST(HardCases, MatchMpfrOnBothPaths) {
    Reference ref;
    int checked_decline = 0;
    for (const HardCase& c : kHardCases) {
        const Fn f = c.is_exp ? Fn::kExp : Fn::kLn;
        const ExtendedReal want = ref(f, c.x);
        ClearFlags();
        const ExtendedReal got = Eval(f, c.x);
        EXPECT_EQ(RaisedFlags(kBadFlags), 0) << Name(f) << "(" << Hex(c.x) << ")";
        EXPECT_TRUE(SameValue(got, want)) << Name(f) << "(" << Hex(c.x) << ") = " << Hex(got)
                                          << ", correctly rounded " << Hex(want) << ", k = " << c.k;
        const talvane::detail::AccurateResult a = EvalAccurate(f, c.x);
        EXPECT_TRUE(a.decided) << "accurate " << Name(f) << "(" << Hex(c.x) << ")";
        const talvane::detail::AccurateResult s = EvalShort(f, c.x);
        EXPECT_TRUE(!s.decided || SameValue(s.value, want))
            << "128-bit " << Name(f) << "(" << Hex(c.x) << ") = " << Hex(s.value)
            << ", correctly rounded " << Hex(want) << ", k = " << c.k;
        EXPECT_TRUE(SameValue(a.value, want)) << "accurate " << Name(f) << "(" << Hex(c.x) << ")";
        // The fast paths are accurate to about 2^-80 relative (2^-16 ulp): they
        // must hand every case this close to a midpoint to the accurate path.
        if (c.k >= 24) {
            ExtendedReal r;
            const bool fast =
                c.is_exp ? talvane::detail::ExpFast(c.x, &r) : talvane::detail::LnFast(c.x, &r);
            EXPECT_FALSE(fast) << "fast " << Name(f) << "(" << Hex(c.x)
                               << ") certified a result within 2^-" << c.k << " ulp of a midpoint";
            ++checked_decline;
        }
    }
    EXPECT_GT(checked_decline, 20);
}

// ---------------------------------------------------------------------------
// Structured arguments.

// The neighbour of x toward +inf (up) or -inf, as std::nextafter gives it for the x87 type:
// the step from a zero is the smallest denormal, a step inward from the smallest denormal
// keeps the sign of x, infinities and NaNs stay where they are (toward +inf from +inf and
// toward -inf from -inf; an infinity stepped inward is the largest finite value).
ExtendedReal Neighbour(ExtendedReal x, bool up) {
    if (talvane::IsNan(x))
        return x;
    const ExtendedBits bits = talvane::ExtendedBitsOf(x);
    const std::uint16_t sign = bits.signExponent & 0x8000;
    int biased = bits.signExponent & 0x7fff;
    std::uint64_t significand = bits.significand;
    constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
    if (biased == 0 && significand == 0)
        return talvane::ExtendedFromBits({1, static_cast<std::uint16_t>(up ? 0 : 0x8000)});
    if (up == (sign == 0)) {  // away from zero
        if (biased == 0x7fff)
            return x;
        if (++significand == 0) {  // carried out of the top: the next binade
            significand = kTop;
            ++biased;
        } else if (biased == 0 && significand == kTop) {  // the smallest normal
            biased = 1;
        }
    } else {  // toward zero
        if (biased == 0x7fff) {
            significand = ~std::uint64_t{0};
            biased = 0x7ffe;
        } else if (significand == kTop && biased > 1) {
            significand = ~std::uint64_t{0};
            --biased;
        } else if (significand == kTop && biased == 1) {  // the largest denormal
            significand = kTop - 1;
            biased = 0;
        } else {
            --significand;
        }
    }
    return talvane::ExtendedFromBits({significand, static_cast<std::uint16_t>(sign | biased)});
}

ExtendedReal Next(ExtendedReal x, int steps) {
    for (int i = 0; i < (steps > 0 ? steps : -steps); ++i)
        x = Neighbour(x, steps > 0);
    return x;
}

std::vector<ExtendedReal> Around(ExtendedReal x, int radius) {
    std::vector<ExtendedReal> v;
    for (int i = -radius; i <= radius; ++i)
        v.push_back(Next(x, i));
    return v;
}

TEST(Ln, PowersOfTwoExhaustive) {
    std::vector<ExtendedReal> xs;
    for (int e = Limits::min_exponent - Limits::digits; e < Limits::max_exponent; ++e)
        xs.push_back(talvane::Ldexp(1.0_ext, e));
    ASSERT_EQ(xs.size(), 32829u);
    EXPECT_EQ(CheckBatch(Fn::kLn, xs, "ln(2^e)"), 0);
}

TEST(Ln, ArgumentsNearestOne) {
    std::vector<ExtendedReal> xs;
    for (int j = 1; j <= 3000; ++j) {
        xs.push_back(1 + j * 0x1p-63_ext);  // above 1 the spacing is 2^-63
        xs.push_back(1 - j * 0x1p-64_ext);  // below 1 it is 2^-64
        xs.push_back(2 - j * 0x1p-63_ext);  // cell boundaries of the other binade
        xs.push_back(0.5_ext + j * 0x1p-64_ext);
    }
    EXPECT_EQ(CheckBatch(Fn::kLn, xs, "ln near 1"), 0);
    EXPECT_TRUE(SameValue(talvane::ln(Next(1.0_ext, 1)), 0x1p-63_ext - 0x1p-127_ext));
    EXPECT_TRUE(SameValue(talvane::ln(Next(1.0_ext, -1)), -0x1p-64_ext));
}

TEST(Ln, ExtremeAndSubnormalArguments) {
    std::vector<ExtendedReal> xs;
    for (ExtendedReal x : {Limits::max(), Limits::min(), Limits::denorm_min(),
                           ExtendedConstant(0x1p-16400L, 0x0000200000000000, 0x0000),
                           ExtendedConstant(0x1p16000L, 0x8000000000000000, 0x7e7f)}) {
        for (ExtendedReal y : Around(x, 50))
            if (y > 0 && talvane::IsFinite(y))
                xs.push_back(y);
    }
    for (int j = 1; j <= 2000; ++j) {
        xs.push_back(j * Limits::denorm_min());                  // smallest subnormals
        xs.push_back(Limits::min() - j * Limits::denorm_min());  // largest subnormals
        xs.push_back(talvane::Ldexp(1.0_ext + j * 0x1p-20_ext, -16400 + j % 44));
    }
    EXPECT_EQ(CheckBatch(Fn::kLn, xs, "ln extreme/subnormal"), 0);
}

TEST(Exp, IntegersExhaustive) {
    std::vector<ExtendedReal> xs;
    for (int n = -11399; n <= 11356; ++n)
        xs.push_back(n);
    EXPECT_EQ(CheckBatch(Fn::kExp, xs, "exp(n)"), 0);
}

TEST(Exp, ArgumentsNearZero) {
    std::vector<ExtendedReal> xs;
    for (ExtendedReal t :
         {0x1p-66_ext, 0x1p-65_ext, 0x1p-64_ext, 0x1p-63_ext, 0x1p-40_ext, 0x1p-33_ext}) {
        for (ExtendedReal y : Around(t, 200)) {
            xs.push_back(y);
            xs.push_back(-y);
        }
    }
    for (int j = 1; j <= 3000; ++j) {
        xs.push_back(j * 0x1p-66_ext);
        xs.push_back(-j * 0x1p-66_ext);
    }
    for (ExtendedReal y : Around(Limits::denorm_min(), 20))
        xs.push_back(y);
    xs.push_back(Limits::min());
    xs.push_back(-Limits::min());
    EXPECT_EQ(CheckBatch(Fn::kExp, xs, "exp near 0"), 0);
    // Tiny arguments give 1 or its neighbours.
    EXPECT_TRUE(SameValue(talvane::exp(0x1p-64_ext), 1 + 0x1p-63_ext));
    EXPECT_TRUE(SameValue(talvane::exp(0x1p-65_ext), 1.0_ext));
    EXPECT_TRUE(SameValue(talvane::exp(-0x1p-65_ext), 1.0_ext));
    EXPECT_TRUE(SameValue(talvane::exp(-0x1p-64_ext), 1 - 0x1p-64_ext));
    EXPECT_TRUE(SameValue(talvane::exp(-Limits::denorm_min()), 1.0_ext));
}

// The argument t with f(t) at a given threshold, rounded to the extended format
// by MPFR: thresholds are log of a boundary of the result range.
ExtendedReal LogOf(ExtendedReal v_mantissa, long e) {
    mpfr_t a, r;
    mpfr_init2(a, 256);
    mpfr_init2(r, Limits::digits);
    SetExact(a, v_mantissa);
    mpfr_mul_2si(a, a, e, MPFR_RNDN);
    mpfr_log(a, a, MPFR_RNDN);
    mpfr_set(r, a, MPFR_RNDN);
    const ExtendedReal result = FromMpfr(r);
    mpfr_clear(a);
    mpfr_clear(r);
    return result;
}

TEST(Exp, OverflowAndUnderflowThresholds) {
    // Boundaries of the result: the largest finite value + ulp/2 (overflow), 2^-16382
    // (subnormal), 2^-16445 (smallest subnormal), 2^-16446 (rounds to zero).
    struct Threshold {
        const char* what;
        ExtendedReal arg;
    } thresholds[] = {
        {"overflow", LogOf(1 - 0x1p-65_ext, 16384)},
        {"largest result", LogOf(Limits::max(), 0)},
        {"smallest normal result", LogOf(1, -16382)},
        {"smallest subnormal result", LogOf(1, -16445)},
        {"underflow to zero", LogOf(1, -16446)},
    };
    Reference ref;  // after LogOf: it narrows MPFR's exponent range
    for (const Threshold& t : thresholds) {
        for (ExtendedReal x : Around(t.arg, 300)) {
            const ExtendedReal want = ref(Fn::kExp, x);
            ClearFlags();
            const ExtendedReal got = talvane::exp(x);
            const int flags = RaisedFlags(FE_ALL_EXCEPT);
            ASSERT_TRUE(SameValue(got, want)) << t.what << ": exp(" << Hex(x) << ") = " << Hex(got)
                                              << ", correctly rounded " << Hex(want);
            EXPECT_EQ((flags & FE_OVERFLOW) != 0, talvane::IsInf(want)) << t.what << " " << Hex(x);
            EXPECT_EQ(flags & (FE_INVALID | FE_DIVBYZERO), 0) << t.what << " " << Hex(x);
            if (want < Limits::min()) {
                EXPECT_NE(flags & FE_UNDERFLOW, 0) << t.what << " " << Hex(x);
            }
        }
    }
    // Both sides of each threshold were exercised.
    EXPECT_TRUE(talvane::IsInf(talvane::exp(Next(thresholds[0].arg, 1))));
    EXPECT_FALSE(talvane::IsInf(talvane::exp(Next(thresholds[0].arg, -1))));
    EXPECT_EQ(talvane::exp(Next(thresholds[4].arg, -1)), 0.0_ext);
    EXPECT_EQ(talvane::exp(Next(thresholds[4].arg, 1)), Limits::denorm_min());
}

// ---------------------------------------------------------------------------
// Special values and exception flags, against explicit expectations and
// against glibc's logl/expl.

ExtendedReal QuietNaN() {
    return Limits::quiet_NaN();
}
ExtendedReal SignalingNaN() {
    return FromParts(0x8000000000000001ULL, 0x7fff);
}

struct Special {
    Fn fn;
    ExtendedReal x;
    ExtendedReal expected;  // NaN: any NaN
    int flags;              // exactly these of FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW
};

const ExtendedReal kInf = Limits::infinity();

const Special kSpecials[] = {
    {Fn::kLn, 0.0_ext, -kInf, FE_DIVBYZERO},
    {Fn::kLn, -0.0_ext, -kInf, FE_DIVBYZERO},
    {Fn::kLn, -1.0_ext, QuietNaN(), FE_INVALID},
    {Fn::kLn, -Limits::denorm_min(), QuietNaN(), FE_INVALID},
    {Fn::kLn, -Limits::max(), QuietNaN(), FE_INVALID},
    {Fn::kLn, -kInf, QuietNaN(), FE_INVALID},
    {Fn::kLn, kInf, kInf, 0},
    {Fn::kLn, QuietNaN(), QuietNaN(), 0},
    {Fn::kLn, -QuietNaN(), QuietNaN(), 0},
    {Fn::kLn, SignalingNaN(), QuietNaN(), FE_INVALID},
    {Fn::kLn, 1.0_ext, 0.0_ext, 0},
    {Fn::kExp, 0.0_ext, 1.0_ext, 0},
    {Fn::kExp, -0.0_ext, 1.0_ext, 0},
    {Fn::kExp, kInf, kInf, 0},
    {Fn::kExp, -kInf, 0.0_ext, 0},
    {Fn::kExp, QuietNaN(), QuietNaN(), 0},
    {Fn::kExp, -QuietNaN(), QuietNaN(), 0},
    {Fn::kExp, SignalingNaN(), QuietNaN(), FE_INVALID},
    {Fn::kExp, 11357.0_ext, kInf, FE_OVERFLOW},
    {Fn::kExp, 20000.0_ext, kInf, FE_OVERFLOW},
    {Fn::kExp, Limits::max(), kInf, FE_OVERFLOW},
    {Fn::kExp, -11401.0_ext, 0.0_ext, 0},
    {Fn::kExp, -Limits::max(), 0.0_ext, 0},
};

TEST(Specials, ValuesAndFlags) {
    for (const Special& s : kSpecials) {
        const ExtendedReal x = Opaque(s.x);  // keeps the calls out of constant folding
        ClearFlags();
        const ExtendedReal got = Eval(s.fn, x);
        const int flags = RaisedFlags(kBadFlags);
        EXPECT_TRUE(SameValue(got, s.expected))
            << Name(s.fn) << "(" << Hex(s.x) << ") = " << Hex(got) << ", expected "
            << Hex(s.expected);
        EXPECT_EQ(flags, s.flags) << Name(s.fn) << "(" << Hex(s.x) << ")";
    }
    // Exact results: ln 1 is +0 and exp 0 is 1, without FE_INEXACT.
    const ExtendedReal one = Opaque(1.0_ext), zero = Opaque(0.0_ext);
    ClearFlags();
    EXPECT_FALSE(talvane::SignBit(talvane::ln(one)));
    EXPECT_EQ(talvane::exp(zero), 1.0_ext);
    EXPECT_EQ(RaisedFlags(FE_ALL_EXCEPT), 0);
}

// glibc's logl or expl of x on the x87, with the flags it raises. The bits are copied each
// way: only where long double is the x87 type is this glibc the oracle of the special cases.
ExtendedReal GlibcResult(Fn f, ExtendedReal x, int* flags) {
    const ExtendedBits in = talvane::ExtendedBitsOf(x);
    long double hardware = 0;
    std::memcpy(&hardware, &in.significand, sizeof in.significand);
    std::memcpy(reinterpret_cast<char*>(&hardware) + 8, &in.signExponent, sizeof in.signExponent);
    volatile long double vx = hardware;  // keeps the calls out of constant folding
    ClearFlags();
    const long double result = f == Fn::kLn ? logl(vx) : expl(vx);
    *flags = RaisedFlags(kBadFlags);
    ExtendedBits out;
    std::memcpy(&out.significand, &result, sizeof out.significand);
    std::memcpy(&out.signExponent, reinterpret_cast<const char*>(&result) + 8,
                sizeof out.signExponent);
    return talvane::ExtendedFromBits(out);
}

TEST(Specials, SameValuesAndFlagsAsGlibc) {
    if (!talvane::kLongDoubleIsX87)
        GTEST_SKIP() << "glibc's logl and expl are the oracle only where long double is the x87 "
                        "type";
    for (const Special& s : kSpecials) {
        const ExtendedReal x = Opaque(s.x);
        ClearFlags();
        const ExtendedReal got = Eval(s.fn, x);
        const int flags = RaisedFlags(kBadFlags);
        int libm_flags = 0;
        const ExtendedReal libm = GlibcResult(s.fn, s.x, &libm_flags);
        EXPECT_TRUE(SameValue(got, libm))
            << Name(s.fn) << "(" << Hex(s.x) << "): glibc " << Hex(libm);
        EXPECT_EQ(flags, libm_flags) << Name(s.fn) << "(" << Hex(s.x) << "): glibc flags";
    }
}

TEST(Specials, InvalidEncodingsRaiseInvalid) {
    // Unnormals and pseudo-infinities are rejected by x87 arithmetic.
    const ExtendedReal unnormal = FromParts(0x4000000000000000ULL, 0x3fff);
    const ExtendedReal pseudo_inf = FromParts(0, 0x7fff);
    for (Fn f : {Fn::kLn, Fn::kExp}) {
        for (ExtendedReal x : {unnormal, pseudo_inf}) {
            ClearFlags();
            EXPECT_TRUE(talvane::IsNan(Eval(f, x))) << Name(f);
            EXPECT_NE(RaisedFlags(FE_INVALID), 0) << Name(f);
        }
    }
}

}  // namespace
