// Tests of talvane::ln / talvane::exp against GNU MPFR.
//
// The reference is MPFR at precision 64 with round-to-nearest, with the
// exponent range of the x87 format and mpfr_subnormalize, so that it yields
// exactly the correctly rounded long double, subnormals included. Results are
// compared bit for bit.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "distrib/ln_exp.h"

namespace {

static_assert(std::numeric_limits<long double>::digits == 64);

enum class Fn { kLn, kExp };

const char* Name(Fn f) {
    return f == Fn::kLn ? "ln" : "exp";
}

// MPFR reference emulating the x87 double-extended format.
class Reference {
  public:
    Reference() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
        mpfr_set_emin(LDBL_MIN_EXP - LDBL_MANT_DIG + 1);  // 2^-16445 = 0.5 * 2^emin
        mpfr_set_emax(LDBL_MAX_EXP);
        mpfr_init2(x_, LDBL_MANT_DIG);
        mpfr_init2(y_, LDBL_MANT_DIG);
    }
    ~Reference() {
        mpfr_clear(x_);
        mpfr_clear(y_);
        mpfr_set_emin(emin_);
        mpfr_set_emax(emax_);
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    long double operator()(Fn f, long double x) {
        mpfr_set_ld(x_, x, MPFR_RNDN);  // exact
        int inex = f == Fn::kLn ? mpfr_log(y_, x_, MPFR_RNDN) : mpfr_exp(y_, x_, MPFR_RNDN);
        inex = mpfr_subnormalize(y_, inex, MPFR_RNDN);
        return mpfr_get_ld(y_, MPFR_RNDN);
    }

  private:
    mpfr_exp_t emin_, emax_;
    mpfr_t x_, y_;
};

long double Eval(Fn f, long double x) {
    return f == Fn::kLn ? talvane::ln(x) : talvane::exp(x);
}

talvane::detail::AccurateResult EvalAccurate(Fn f, long double x) {
    return f == Fn::kLn ? talvane::detail::LnAccurate(x) : talvane::detail::ExpAccurate(x);
}

std::uint64_t Fallbacks(Fn f) {
    return f == Fn::kLn ? talvane::detail::LnFallbackCount() : talvane::detail::ExpFallbackCount();
}

// Bitwise equality of the 80 significant bits; all NaNs compare equal.
bool SameValue(long double a, long double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, 10) == 0;
}

std::string Hex(long double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%La", x);
    return buf;
}

long double FromParts(std::uint64_t mant, unsigned se) {
    unsigned char b[sizeof(long double)] = {};
    std::memcpy(b, &mant, 8);
    const std::uint16_t s = static_cast<std::uint16_t>(se);
    std::memcpy(b + 8, &s, 2);
    long double x;
    std::memcpy(&x, b, sizeof x);
    return x;
}

constexpr int kBadFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Compares f on all arguments with MPFR; returns the number of mismatches and
// reports the first few. Also checks that no invalid / divide-by-zero /
// overflow flag was raised by the whole batch (all arguments must have a
// finite result in the function's domain).
int CheckBatch(Fn f, const std::vector<long double>& xs, const char* what) {
    Reference ref;
    std::vector<long double> got(xs.size());
    std::feclearexcept(FE_ALL_EXCEPT);
    for (size_t i = 0; i < xs.size(); ++i)
        got[i] = Eval(f, xs[i]);
    const int flags = std::fetestexcept(kBadFlags);
    EXPECT_EQ(flags, 0) << what << ": spurious floating-point exception flags " << flags;
    int bad = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        const long double want = ref(f, xs[i]);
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

using Generator = long double (*)(std::mt19937_64&);

long double Unit53(std::mt19937_64& g) {
    return static_cast<long double>(g() >> 11) * 0x1p-53L;
}
// A factor in [1, 2) with all 64 significand bits random.
long double Fine(std::mt19937_64& g) {
    return 1 + static_cast<long double>(g() >> 1) * 0x1p-63L;
}

// Positive finite long doubles, uniform in their bit patterns (every binade
// equally likely, subnormals included).
long double LnAllBits(std::mt19937_64& g) {
    for (;;) {
        const unsigned se = static_cast<unsigned>(g() % 0x7fff);
        const std::uint64_t m = g();
        const long double x = FromParts(se ? m | (std::uint64_t{1} << 63) : m >> 1, se);
        if (x > 0)
            return x;
    }
}
long double LnLogUniform(std::mt19937_64& g) {  // [1e-10, 1e10]
    const long double e = Unit53(g) * 20 - 10;
    return static_cast<long double>(std::pow(10.0, static_cast<double>(e))) * Fine(g) * 0.5L;
}
long double LnUnitInterval(std::mt19937_64& g) {  // (0, 1), as uniform variates are
    return static_cast<long double>(g() | 1) * 0x1p-64L;
}
long double LnUpTo2e9(std::mt19937_64& g) {
    return 1 + Unit53(g) * 2e9L * Fine(g) * 0.5L;
}

// exp arguments uniform in bits over |x| in [2^-80, 2^14) with a result that
// is finite (x <= 11356.5).
long double ExpAllBits(std::mt19937_64& g) {
    for (;;) {
        const unsigned e = 0x3fff - 80 + static_cast<unsigned>(g() % 94);
        const long double x =
            FromParts(g() | (std::uint64_t{1} << 63), e | static_cast<unsigned>(g() & 1) << 15);
        if (x <= 11356.5L && x >= -11400.0L)
            return x;
    }
}
long double ExpWholeRange(std::mt19937_64& g) {  // uniform over [-11400, 11356.5]
    return -11400 + Unit53(g) * (11400 + 11356.5L) * Fine(g) * 0.5L;
}
long double ExpProgramRange(std::mt19937_64& g) {  // uniform over [-1e4, 1e4]
    return (Unit53(g) * 2 - 1) * 1e4L * Fine(g) * 0.5L;
}
long double ExpSmall(std::mt19937_64& g) {  // log-uniform |x| in [2^-70, 1], both signs
    const int e = -70 + static_cast<int>(g() % 70);
    const long double x = std::ldexp(Fine(g), e);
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
    std::vector<long double> xs(n);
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
        const long double x = r.gen(rng);
        const talvane::detail::AccurateResult a = EvalAccurate(r.fn, x);
        const long double want = ref(r.fn, x);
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

// ---------------------------------------------------------------------------
// Hard cases: arguments whose exact result is within 2^-k ulp of a rounding
// midpoint, found with MPFR by tools/ln_exp_hard_cases.cpp.

struct HardCase {
    bool is_exp;
    long double x;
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
        const long double want = ref(f, c.x);
        std::feclearexcept(FE_ALL_EXCEPT);
        const long double got = Eval(f, c.x);
        EXPECT_EQ(std::fetestexcept(kBadFlags), 0) << Name(f) << "(" << Hex(c.x) << ")";
        EXPECT_TRUE(SameValue(got, want)) << Name(f) << "(" << Hex(c.x) << ") = " << Hex(got)
                                          << ", correctly rounded " << Hex(want) << ", k = " << c.k;
        const talvane::detail::AccurateResult a = EvalAccurate(f, c.x);
        EXPECT_TRUE(a.decided) << "accurate " << Name(f) << "(" << Hex(c.x) << ")";
        EXPECT_TRUE(SameValue(a.value, want)) << "accurate " << Name(f) << "(" << Hex(c.x) << ")";
        // The fast paths are accurate to about 2^-80 relative (2^-16 ulp): they
        // must hand every case this close to a midpoint to the accurate path.
        if (c.k >= 24) {
            long double r;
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

long double Next(long double x, int steps) {
    const long double dir = steps > 0 ? std::numeric_limits<long double>::infinity()
                                      : -std::numeric_limits<long double>::infinity();
    for (int i = 0; i < (steps > 0 ? steps : -steps); ++i)
        x = std::nextafter(x, dir);
    return x;
}

std::vector<long double> Around(long double x, int radius) {
    std::vector<long double> v;
    for (int i = -radius; i <= radius; ++i)
        v.push_back(Next(x, i));
    return v;
}

TEST(Ln, PowersOfTwoExhaustive) {
    std::vector<long double> xs;
    for (int e = LDBL_MIN_EXP - LDBL_MANT_DIG; e < LDBL_MAX_EXP; ++e)
        xs.push_back(std::ldexp(1.0L, e));
    ASSERT_EQ(xs.size(), 32829u);
    EXPECT_EQ(CheckBatch(Fn::kLn, xs, "ln(2^e)"), 0);
}

TEST(Ln, ArgumentsNearestOne) {
    std::vector<long double> xs;
    for (int j = 1; j <= 3000; ++j) {
        xs.push_back(1 + j * 0x1p-63L);  // above 1 the spacing is 2^-63
        xs.push_back(1 - j * 0x1p-64L);  // below 1 it is 2^-64
        xs.push_back(2 - j * 0x1p-63L);  // cell boundaries of the other binade
        xs.push_back(0.5L + j * 0x1p-64L);
    }
    EXPECT_EQ(CheckBatch(Fn::kLn, xs, "ln near 1"), 0);
    EXPECT_TRUE(SameValue(talvane::ln(Next(1.0L, 1)), 0x1p-63L - 0x1p-127L));
    EXPECT_TRUE(SameValue(talvane::ln(Next(1.0L, -1)), -0x1p-64L));
}

TEST(Ln, ExtremeAndSubnormalArguments) {
    std::vector<long double> xs;
    for (long double x : {LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN, 0x1p-16400L, 0x1p16000L}) {
        for (long double y : Around(x, 50))
            if (y > 0 && std::isfinite(y))
                xs.push_back(y);
    }
    for (int j = 1; j <= 2000; ++j) {
        xs.push_back(j * LDBL_TRUE_MIN);             // smallest subnormals
        xs.push_back(LDBL_MIN - j * LDBL_TRUE_MIN);  // largest subnormals
        xs.push_back(std::ldexp(1.0L + j * 0x1p-20L, -16400 + j % 44));
    }
    EXPECT_EQ(CheckBatch(Fn::kLn, xs, "ln extreme/subnormal"), 0);
}

TEST(Exp, IntegersExhaustive) {
    std::vector<long double> xs;
    for (int n = -11399; n <= 11356; ++n)
        xs.push_back(n);
    EXPECT_EQ(CheckBatch(Fn::kExp, xs, "exp(n)"), 0);
}

TEST(Exp, ArgumentsNearZero) {
    std::vector<long double> xs;
    for (long double t : {0x1p-66L, 0x1p-65L, 0x1p-64L, 0x1p-63L, 0x1p-40L, 0x1p-33L}) {
        for (long double y : Around(t, 200)) {
            xs.push_back(y);
            xs.push_back(-y);
        }
    }
    for (int j = 1; j <= 3000; ++j) {
        xs.push_back(j * 0x1p-66L);
        xs.push_back(-j * 0x1p-66L);
    }
    for (long double y : Around(LDBL_TRUE_MIN, 20))
        xs.push_back(y);
    xs.push_back(LDBL_MIN);
    xs.push_back(-LDBL_MIN);
    EXPECT_EQ(CheckBatch(Fn::kExp, xs, "exp near 0"), 0);
    // Tiny arguments give 1 or its neighbours.
    EXPECT_TRUE(SameValue(talvane::exp(0x1p-64L), 1 + 0x1p-63L));
    EXPECT_TRUE(SameValue(talvane::exp(0x1p-65L), 1.0L));
    EXPECT_TRUE(SameValue(talvane::exp(-0x1p-65L), 1.0L));
    EXPECT_TRUE(SameValue(talvane::exp(-0x1p-64L), 1 - 0x1p-64L));
    EXPECT_TRUE(SameValue(talvane::exp(-LDBL_TRUE_MIN), 1.0L));
}

// The argument t with f(t) at a given threshold, rounded to long double by
// MPFR: thresholds are log of a boundary of the result range.
long double LogOf(long double v_mantissa, long e) {
    mpfr_t a;
    mpfr_init2(a, 256);
    mpfr_set_ld(a, v_mantissa, MPFR_RNDN);
    mpfr_mul_2si(a, a, e, MPFR_RNDN);
    mpfr_log(a, a, MPFR_RNDN);
    const long double r = mpfr_get_ld(a, MPFR_RNDN);
    mpfr_clear(a);
    return r;
}

TEST(Exp, OverflowAndUnderflowThresholds) {
    // Boundaries of the result: LDBL_MAX + ulp/2 (overflow), 2^-16382
    // (subnormal), 2^-16445 (smallest subnormal), 2^-16446 (rounds to zero).
    struct Threshold {
        const char* what;
        long double arg;
    } thresholds[] = {
        {"overflow", LogOf(1 - 0x1p-65L, 16384)},
        {"largest result", LogOf(LDBL_MAX, 0)},
        {"smallest normal result", LogOf(1, -16382)},
        {"smallest subnormal result", LogOf(1, -16445)},
        {"underflow to zero", LogOf(1, -16446)},
    };
    Reference ref;  // after LogOf: it narrows MPFR's exponent range
    for (const Threshold& t : thresholds) {
        for (long double x : Around(t.arg, 300)) {
            const long double want = ref(Fn::kExp, x);
            std::feclearexcept(FE_ALL_EXCEPT);
            const long double got = talvane::exp(x);
            const int flags = std::fetestexcept(FE_ALL_EXCEPT);
            ASSERT_TRUE(SameValue(got, want)) << t.what << ": exp(" << Hex(x) << ") = " << Hex(got)
                                              << ", correctly rounded " << Hex(want);
            EXPECT_EQ((flags & FE_OVERFLOW) != 0, std::isinf(want)) << t.what << " " << Hex(x);
            EXPECT_EQ(flags & (FE_INVALID | FE_DIVBYZERO), 0) << t.what << " " << Hex(x);
            if (want < LDBL_MIN) {
                EXPECT_NE(flags & FE_UNDERFLOW, 0) << t.what << " " << Hex(x);
            }
        }
    }
    // Both sides of each threshold were exercised.
    EXPECT_TRUE(std::isinf(talvane::exp(Next(thresholds[0].arg, 1))));
    EXPECT_FALSE(std::isinf(talvane::exp(Next(thresholds[0].arg, -1))));
    EXPECT_EQ(talvane::exp(Next(thresholds[4].arg, -1)), 0.0L);
    EXPECT_EQ(talvane::exp(Next(thresholds[4].arg, 1)), LDBL_TRUE_MIN);
}

// ---------------------------------------------------------------------------
// Special values and exception flags, against explicit expectations and
// against glibc's logl/expl.

long double QuietNaN() {
    return std::numeric_limits<long double>::quiet_NaN();
}
long double SignalingNaN() {
    return FromParts(0x8000000000000001ULL, 0x7fff);
}

struct Special {
    Fn fn;
    long double x;
    long double expected;  // NaN: any NaN
    int flags;             // exactly these of FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW
};

const long double kInf = std::numeric_limits<long double>::infinity();

const Special kSpecials[] = {
    {Fn::kLn, 0.0L, -kInf, FE_DIVBYZERO},
    {Fn::kLn, -0.0L, -kInf, FE_DIVBYZERO},
    {Fn::kLn, -1.0L, QuietNaN(), FE_INVALID},
    {Fn::kLn, -LDBL_TRUE_MIN, QuietNaN(), FE_INVALID},
    {Fn::kLn, -LDBL_MAX, QuietNaN(), FE_INVALID},
    {Fn::kLn, -kInf, QuietNaN(), FE_INVALID},
    {Fn::kLn, kInf, kInf, 0},
    {Fn::kLn, QuietNaN(), QuietNaN(), 0},
    {Fn::kLn, -QuietNaN(), QuietNaN(), 0},
    {Fn::kLn, SignalingNaN(), QuietNaN(), FE_INVALID},
    {Fn::kLn, 1.0L, 0.0L, 0},
    {Fn::kExp, 0.0L, 1.0L, 0},
    {Fn::kExp, -0.0L, 1.0L, 0},
    {Fn::kExp, kInf, kInf, 0},
    {Fn::kExp, -kInf, 0.0L, 0},
    {Fn::kExp, QuietNaN(), QuietNaN(), 0},
    {Fn::kExp, -QuietNaN(), QuietNaN(), 0},
    {Fn::kExp, SignalingNaN(), QuietNaN(), FE_INVALID},
    {Fn::kExp, 11357.0L, kInf, FE_OVERFLOW},
    {Fn::kExp, 20000.0L, kInf, FE_OVERFLOW},
    {Fn::kExp, LDBL_MAX, kInf, FE_OVERFLOW},
    {Fn::kExp, -11401.0L, 0.0L, 0},
    {Fn::kExp, -LDBL_MAX, 0.0L, 0},
};

TEST(Specials, ValuesAndFlags) {
    for (const Special& s : kSpecials) {
        volatile long double vx = s.x;  // keeps the calls out of constant folding
        std::feclearexcept(FE_ALL_EXCEPT);
        const long double got = Eval(s.fn, vx);
        const int flags = std::fetestexcept(kBadFlags);
        EXPECT_TRUE(SameValue(got, s.expected))
            << Name(s.fn) << "(" << Hex(s.x) << ") = " << Hex(got) << ", expected "
            << Hex(s.expected);
        EXPECT_EQ(flags, s.flags) << Name(s.fn) << "(" << Hex(s.x) << ")";

        std::feclearexcept(FE_ALL_EXCEPT);
        const long double libm = s.fn == Fn::kLn ? logl(vx) : expl(vx);
        const int libm_flags = std::fetestexcept(kBadFlags);
        EXPECT_TRUE(SameValue(got, libm))
            << Name(s.fn) << "(" << Hex(s.x) << "): glibc " << Hex(libm);
        EXPECT_EQ(flags, libm_flags) << Name(s.fn) << "(" << Hex(s.x) << "): glibc flags";
    }
    // Exact results: ln 1 is +0 and exp 0 is 1, without FE_INEXACT.
    volatile long double one = 1.0L, zero = 0.0L;
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_FALSE(std::signbit(talvane::ln(one)));
    EXPECT_EQ(talvane::exp(zero), 1.0L);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

TEST(Specials, InvalidEncodingsRaiseInvalid) {
    // Unnormals and pseudo-infinities are rejected by x87 arithmetic.
    const long double unnormal = FromParts(0x4000000000000000ULL, 0x3fff);
    const long double pseudo_inf = FromParts(0, 0x7fff);
    for (Fn f : {Fn::kLn, Fn::kExp}) {
        for (long double x : {unnormal, pseudo_inf}) {
            std::feclearexcept(FE_ALL_EXCEPT);
            EXPECT_TRUE(std::isnan(Eval(f, x))) << Name(f);
            EXPECT_NE(std::fetestexcept(FE_INVALID), 0) << Name(f);
        }
    }
}

}  // namespace
