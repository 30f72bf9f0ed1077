// Table generator for src/distrib/ln_exp_tables.inc.
//
// Every constant used by talvane::ln / talvane::exp is produced here with
// GNU MPFR at high precision and written out as an exact hexadecimal literal
// (or as 64-bit limbs for the multi-word accurate paths), so the library never
// evaluates a transcendental function, not even at compile time.
//
// The generator also reports the quantities the error analysis in
// src/distrib/ln_exp.cpp depends on (range of the reduced argument, approximation
// error of the polynomials), and aborts if a structural assumption fails.
//
// Build and run (from the component's root):
//   cmake --build build --target ln_exp_tables
//   build/bin/ln_exp_tables > src/distrib/ln_exp_tables.inc
// Optional arguments LN_BITS LN_DEGREE EXP_DEGREE override the table and
// polynomial parameters to explore other trade-offs (the library's
// static_asserts and error analysis are for the defaults 8 9 6).
#include <gmp.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr mpfr_prec_t kPrec = 1200;

// Parameters shared with src/distrib/ln_exp.cpp (checked there by static_assert).
// The first three can be overridden on the command line.
int kLnBits = 8;                 // ln table: 2^kLnBits + 1 entries
int kLnDeg = 9;                  // degree of the ln(1+t) polynomial
constexpr int kExpBits = 8;      // exp table: 2^kExpBits entries
int kExpDeg = 6;                 // degree of the exp(r) polynomial
constexpr int kLn2HiBits = 49;   // significant bits of the ln 2 high part
constexpr int kExpCHiBits = 41;  // significant bits of (ln 2 / 256) high part
constexpr int kLimbs = 4;        // fraction limbs of the accurate paths

struct Mp {
    mpfr_t v;
    Mp() {
        mpfr_init2(v, kPrec);
        mpfr_set_zero(v, 1);
    }
    explicit Mp(double d) {
        mpfr_init2(v, kPrec);
        mpfr_set_d(v, d, MPFR_RNDN);
    }
    Mp(const Mp& o) {
        mpfr_init2(v, kPrec);
        mpfr_set(v, o.v, MPFR_RNDN);
    }
    Mp& operator=(const Mp& o) {
        mpfr_set(v, o.v, MPFR_RNDN);
        return *this;
    }
    ~Mp() { mpfr_clear(v); }
};

Mp add(const Mp& a, const Mp& b) {
    Mp r;
    mpfr_add(r.v, a.v, b.v, MPFR_RNDN);
    return r;
}
Mp sub(const Mp& a, const Mp& b) {
    Mp r;
    mpfr_sub(r.v, a.v, b.v, MPFR_RNDN);
    return r;
}
Mp mul(const Mp& a, const Mp& b) {
    Mp r;
    mpfr_mul(r.v, a.v, b.v, MPFR_RNDN);
    return r;
}
Mp divi(const Mp& a, const Mp& b) {
    Mp r;
    mpfr_div(r.v, a.v, b.v, MPFR_RNDN);
    return r;
}
Mp mul2(const Mp& a, long e) {
    Mp r;
    mpfr_mul_2si(r.v, a.v, e, MPFR_RNDN);
    return r;
}
Mp absv(const Mp& a) {
    Mp r;
    mpfr_abs(r.v, a.v, MPFR_RNDN);
    return r;
}
bool lt(const Mp& a, const Mp& b) {
    return mpfr_less_p(a.v, b.v);
}
double log2abs(const Mp& a) {
    if (mpfr_zero_p(a.v))
        return -99999;
    Mp t = absv(a);
    Mp l;
    mpfr_log2(l.v, t.v, MPFR_RNDN);
    return mpfr_get_d(l.v, MPFR_RNDN);
}

// Rounds a to `bits` significant bits (nearest).
Mp round_bits(const Mp& a, int bits) {
    mpfr_t t;
    mpfr_init2(t, bits);
    mpfr_set(t, a.v, MPFR_RNDN);
    Mp r;
    mpfr_set(r.v, t, MPFR_RNDN);
    mpfr_clear(t);
    return r;
}
// Rounds a to an integer multiple of 2^e (nearest).
Mp round_grid(const Mp& a, long e) {
    Mp r = mul2(a, -e);
    mpfr_rint(r.v, r.v, MPFR_RNDN);
    return mul2(r, e);
}

// An extended constant as the program writes one: the exact hexadecimal literal, which the
// compiler checks where long double is the x87 type, and the bits that every target uses.
std::string ld_lit(long double x) {
    std::uint64_t significand;
    std::uint16_t signExponent;
    std::memcpy(&significand, &x, sizeof significand);
    std::memcpy(&signExponent, reinterpret_cast<const char*>(&x) + 8, sizeof signExponent);
    char buf[128];
    std::snprintf(buf, sizeof buf, "ExtendedConstant(%LaL, 0x%016llx, 0x%04x)", x,
                  static_cast<unsigned long long>(significand), static_cast<unsigned>(signExponent));
    return buf;
}
std::string d_lit(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", x);
    return buf;
}
std::string f_lit(float x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%af", static_cast<double>(x));
    return buf;
}

long double to_ld(const Mp& a) {
    return mpfr_get_ld(a.v, MPFR_RNDN);
}
double to_d(const Mp& a) {
    return mpfr_get_d(a.v, MPFR_RNDN);
}

// round(a * 2^(64*kLimbs)) as little-endian limbs; requires 0 <= a < 1.
std::string limbs_lit(const Mp& a) {
    Mp s = mul2(a, 64 * kLimbs);
    mpz_t z;
    mpz_init(z);
    mpfr_get_z(z, s.v, MPFR_RNDN);
    if (mpz_sgn(z) < 0 || mpz_sizeinbase(z, 2) > 64u * kLimbs) {
        std::fprintf(stderr, "limbs_lit: value out of range\n");
        std::exit(1);
    }
    std::string out = "{";
    for (int i = 0; i < kLimbs; ++i) {
        mpz_t q;
        mpz_init(q);
        mpz_tdiv_q_2exp(q, z, 64 * i);
        uint64_t w = 0;
        mpz_t r;
        mpz_init(r);
        mpz_tdiv_r_2exp(r, q, 64);
        w = static_cast<uint64_t>(mpz_get_ui(r));
        char buf[32];
        std::snprintf(buf, sizeof buf, "0x%016llxULL", static_cast<unsigned long long>(w));
        out += buf;
        if (i + 1 < kLimbs)
            out += ", ";
        mpz_clear(q);
        mpz_clear(r);
    }
    mpz_clear(z);
    return out + "}";
}

Mp ln2() {
    Mp r;
    mpfr_const_log2(r.v, MPFR_RNDN);
    return r;
}
Mp lnv(const Mp& a) {
    Mp r;
    mpfr_log(r.v, a.v, MPFR_RNDN);
    return r;
}
Mp exp2v(const Mp& a) {
    Mp r;
    mpfr_exp2(r.v, a.v, MPFR_RNDN);
    return r;
}

// g_ln(t) = (ln(1+t) - t + t^2/2) / t^3, by its series (exact at t = 0).
Mp g_ln(const Mp& t) {
    Mp sum, p(1.0);
    for (int n = 3; n < 400; ++n) {
        Mp term = divi(p, Mp(static_cast<double>(n)));
        if (n % 2 == 0)
            term = sub(Mp(), term);
        sum = add(sum, term);
        p = mul(p, t);
        if (!mpfr_zero_p(p.v) && mpfr_get_exp(p.v) < -1100)
            break;
        if (mpfr_zero_p(p.v))
            break;
    }
    return sum;
}
// g_exp(r) = (e^r - 1 - r - r^2/2) / r^3 by its series.
Mp g_exp(const Mp& r) {
    Mp sum, p(1.0), fact(6.0);
    for (int n = 3; n < 400; ++n) {
        sum = add(sum, divi(p, fact));
        p = mul(p, r);
        fact = mul(fact, Mp(static_cast<double>(n + 1)));
        if (mpfr_zero_p(p.v) || mpfr_get_exp(p.v) - mpfr_get_exp(fact.v) < -1100)
            break;
    }
    return sum;
}

// Interpolates g at the Chebyshev nodes of [a, b] by a polynomial with n
// coefficients (monomial basis in the variable itself).
std::vector<Mp> cheb_fit(Mp (*g)(const Mp&), const Mp& a, const Mp& b, int n) {
    Mp mid = mul2(add(a, b), -1), half = mul2(sub(b, a), -1);
    Mp pi;
    mpfr_const_pi(pi.v, MPFR_RNDN);
    std::vector<std::vector<Mp>> A(n, std::vector<Mp>(n + 1));
    for (int i = 0; i < n; ++i) {
        Mp ang = divi(mul(pi, Mp(i + 0.5)), Mp(n));
        Mp c;
        mpfr_cos(c.v, ang.v, MPFR_RNDN);
        Mp x = add(mid, mul(half, c));
        Mp p(1.0);
        for (int j = 0; j < n; ++j) {
            A[i][j] = p;
            p = mul(p, x);
        }
        A[i][n] = g(x);
    }
    for (int c = 0; c < n; ++c) {  // Gaussian elimination, partial pivoting
        int piv = c;
        for (int i = c + 1; i < n; ++i)
            if (lt(absv(A[piv][c]), absv(A[i][c])))
                piv = i;
        std::swap(A[c], A[piv]);
        for (int i = 0; i < n; ++i) {
            if (i == c)
                continue;
            Mp f = divi(A[i][c], A[c][c]);
            for (int j = c; j <= n; ++j)
                A[i][j] = sub(A[i][j], mul(f, A[c][j]));
        }
    }
    std::vector<Mp> coef(n);
    for (int i = 0; i < n; ++i)
        coef[i] = divi(A[i][n], A[i][i]);
    return coef;
}

Mp horner(const std::vector<Mp>& c, const Mp& x) {
    Mp acc;
    for (int i = static_cast<int>(c.size()) - 1; i >= 0; --i)
        acc = add(mul(acc, x), c[i]);
    return acc;
}

// max over a dense grid of |x|^w * |g(x) - q(x)| on [a, b].
double sup_err(Mp (*g)(const Mp&), const std::vector<Mp>& q, const Mp& a, const Mp& b, int w,
               int samples) {
    double worst = -99999;
    for (int i = 0; i <= samples; ++i) {
        Mp x = add(a, divi(mul(sub(b, a), Mp(i)), Mp(samples)));
        Mp e = sub(g(x), horner(q, x));
        for (int k = 0; k < w; ++k)
            e = mul(e, x);
        double l = log2abs(e);
        if (l > worst)
            worst = l;
    }
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4) {
        kLnBits = std::atoi(argv[1]);
        kLnDeg = std::atoi(argv[2]);
        kExpDeg = std::atoi(argv[3]);
    }
    std::printf("// Generated by tools/ln_exp_tables.cpp (GNU MPFR %s). Do not edit.\n",
                mpfr_get_version());
    std::printf("// Included by src/distrib/ln_exp.cpp inside namespace talvane::detail.\n\n");

    const Mp L2 = ln2();

    // ----------------------------------------------------------------- ln ---
    const int nLn = (1 << kLnBits) + 1;
    const Mp w = mul2(Mp(1.0), -kLnBits);
    const Mp ln2hi = round_bits(L2, kLn2HiBits);
    const double ln2hi_d = to_d(ln2hi);
    if (to_d(sub(ln2hi, Mp(ln2hi_d))) != 0) {
        std::fprintf(stderr, "ln2hi not a double\n");
        return 1;
    }
    const Mp ln2lo = sub(L2, ln2hi);
    const double ln2lo_d = to_d(ln2lo);

    std::printf("inline constexpr int kLnBits = %d;\n", kLnBits);
    std::printf("inline constexpr int kLnDeg = %d;\n", kLnDeg);
    std::printf("inline constexpr int kExpBits = %d;\n", kExpBits);
    std::printf("inline constexpr int kExpDeg = %d;\n", kExpDeg);
    std::printf("inline constexpr int kLimbs = %d;\n\n", kLimbs);
    std::printf("// ln 2 = kLn2Hi + kLn2Lo + O(2^-104); kLn2Hi has %d significant bits.\n",
                kLn2HiBits);
    std::printf("inline constexpr double kLn2Hi = %s;\n", d_lit(ln2hi_d).c_str());
    std::printf("inline constexpr double kLn2Lo = %s;\n\n", d_lit(ln2lo_d).c_str());

    Mp tmin(0.0), tmax(0.0);
    double worst_ratio = 0;  // max |t| / min |ln x| over the cells next to 1
    std::vector<int> R(nLn);
    std::vector<Mp> Lv(nLn);
    for (int i = 0; i < nLn; ++i) {
        // Cell i holds m in [1 + (i - 1/2) w, 1 + (i + 1/2) w) intersected with [1, 2).
        Mp a = add(Mp(1.0), mul(w, Mp(i - 0.5)));
        Mp b = add(Mp(1.0), mul(w, Mp(i + 0.5)));
        if (i == 0)
            a = Mp(1.0);
        if (i == nLn - 1)
            b = Mp(2.0);
        int best = -1;
        Mp bestT;
        if (i == 0)
            best = 1 << (kLnBits + 1);
        else if (i == nLn - 1)
            best = 1 << kLnBits;
        else {
            // r = R / 2^(kLnBits+1); pick R minimising max |m r - 1| on the cell.
            Mp c = mul2(Mp(1.0), kLnBits + 1);
            Mp centre = divi(c, mul2(add(a, b), -1));
            long r0 = mpfr_get_si(centre.v, MPFR_RNDN);
            for (long Rc = r0 - 2; Rc <= r0 + 2; ++Rc) {
                Mp r = mul2(Mp(static_cast<double>(Rc)), -(kLnBits + 1));
                Mp t1 = absv(sub(mul(r, a), Mp(1.0))), t2 = absv(sub(mul(r, b), Mp(1.0)));
                Mp m = lt(t1, t2) ? t2 : t1;
                if (best < 0 || lt(m, bestT)) {
                    best = static_cast<int>(Rc);
                    bestT = m;
                }
            }
        }
        R[i] = best;
        Mp r = mul2(Mp(static_cast<double>(best)), -(kLnBits + 1));
        Mp lo = sub(mul(r, a), Mp(1.0)), hi = sub(mul(r, b), Mp(1.0));
        if (lt(lo, tmin))
            tmin = lo;
        if (lt(tmax, hi))
            tmax = hi;
        Lv[i] = sub(Mp(), lnv(r));
        Mp tabs = lt(absv(lo), absv(hi)) ? absv(hi) : absv(lo);
        if (i != 0) {  // e = 0: |ln x| >= ln a
            double ratio = mpfr_get_d(divi(tabs, lnv(a)).v, MPFR_RNDN);
            if (ratio > worst_ratio)
                worst_ratio = ratio;
        }
        if (i != nLn - 1) {  // e = -1: |ln x| >= ln(2 / b)
            double ratio = mpfr_get_d(divi(tabs, lnv(divi(Mp(2.0), b))).v, MPFR_RNDN);
            if (ratio > worst_ratio)
                worst_ratio = ratio;
        }
    }
    // t = m r - 1 is exactly representable iff |t| < 2^-kLnBits (see ln_exp.cpp).
    if (!lt(absv(tmin), w) || !lt(absv(tmax), w)) {
        std::fprintf(stderr, "t range too wide\n");
        return 1;
    }
    std::printf("// Reduced argument t = m*r - 1 lies in [%s, %s]\n", d_lit(to_d(tmin)).c_str(),
                d_lit(to_d(tmax)).c_str());
    std::printf("//   (log2 |t| <= %.4f). Outside the two cells where the table term vanishes,\n",
                std::max(log2abs(tmin), log2abs(tmax)));
    std::printf("//   |t| / |ln x| <= %.4f.\n", worst_ratio);

    // Table: Lhi multiple of 2^-kLn2HiBits (so e*kLn2Hi + Lhi is exact), r split
    // for the exact product with the two 32-bit halves of the significand.
    std::printf("struct LnEntry { double lhi, llo; float ra, rb; };\n");
    std::printf("inline constexpr LnEntry kLnTable[%d] = {\n", nLn);
    for (int i = 0; i < nLn; ++i) {
        Mp lhi = round_grid(Lv[i], -kLn2HiBits);
        double lhi_d = to_d(lhi);
        double llo_d = to_d(sub(Lv[i], lhi));
        if (i == nLn - 1) {  // the last cell is r = 1/2 exactly: -ln r == ln 2 with the same split
            if (lhi_d != ln2hi_d || llo_d != ln2lo_d) {
                std::fprintf(stderr, "last cell split mismatch\n");
                return 1;
            }
        }
        float ra = static_cast<float>(std::ldexp(static_cast<double>(R[i]), -(kLnBits + 1) - 31));
        float rb = static_cast<float>(std::ldexp(static_cast<double>(R[i]), -(kLnBits + 1) - 63));
        std::printf("  {%s, %s, %s, %s},\n", d_lit(lhi_d).c_str(), d_lit(llo_d).c_str(),
                    f_lit(ra).c_str(), f_lit(rb).c_str());
    }
    std::printf("};\n");
    std::printf("// r = kLnR[i] / 2^(kLnBits+1)\n");
    std::printf("inline constexpr uint16_t kLnR[%d] = {", nLn);
    for (int i = 0; i < nLn; ++i)
        std::printf("%s%s%d", i ? "," : "", i % 16 ? " " : "\n  ", R[i]);
    std::printf("};\n");
    std::printf("// -ln r, rounded to %d fraction bits\n", 64 * kLimbs);
    std::printf("inline constexpr uint64_t kLnMinusLogR[%d][kLimbs] = {\n", nLn);
    for (int i = 0; i < nLn; ++i)
        std::printf("  %s,\n", limbs_lit(Lv[i]).c_str());
    std::printf("};\n\n");

    // ln(1+t) ~ t - t^2/2 + t^3 * Q(t)
    {
        std::vector<Mp> q = cheb_fit(g_ln, tmin, tmax, kLnDeg - 2);
        std::vector<Mp> qr;
        for (auto& c : q)
            qr.push_back(Mp(0.0)), mpfr_set_ld(qr.back().v, to_ld(c), MPFR_RNDN);
        double e = sup_err(g_ln, qr, tmin, tmax, 2, 20000);
        double eq = sup_err(g_ln, qr, tmin, tmax, 0, 20000);
        std::printf(
            "// ln(1+t) = t - t^2/2 + t^3 (c3 + c4 t + ... ); with the coefficients rounded\n");
        std::printf(
            "// as below: max |t^2 (g - Q)| = 2^%.2f (relative to t), max |g - Q| = 2^%.2f\n", e,
            eq);
        std::printf("// on the range of t above (sampled at 20001 points).\n");
        std::printf("inline constexpr ExtendedReal kLnPoly[%d] = {\n", kLnDeg - 2);
        for (auto& c : qr)
            std::printf("  %s,\n", ld_lit(to_ld(c)).c_str());
        std::printf("};\n");
        std::fprintf(stderr, "ln poly: rel err 2^%.2f\n", e);
    }
    // Series for the accurate path: ln(1+t)/t = E(u) - t O(u), u = t^2,
    // E(u) = sum u^j / (2j+1), O(u) = sum u^j / (2j+2); stored as E/2 and O.
    {
        Mp tm = lt(absv(tmin), absv(tmax)) ? absv(tmax) : absv(tmin);
        Mp u = mul(tm, tm);
        int J = 0;
        for (Mp p = u; log2abs(p) > -(64.0 * kLimbs + 8); p = mul(p, u))
            ++J;
        std::printf("// accurate ln series: terms j = 0..%d (u^%d < 2^-%d)\n", J, J + 1,
                    64 * kLimbs + 8);
        std::printf("inline constexpr int kLnSeriesTerms = %d;\n", J + 1);
        std::printf("inline constexpr uint64_t kLnSeriesE[%d][kLimbs] = {\n", J + 1);
        for (int j = 0; j <= J; ++j)
            std::printf("  %s,\n", limbs_lit(divi(Mp(1.0), Mp(2.0 * (2 * j + 1)))).c_str());
        std::printf("};\n");
        std::printf("inline constexpr uint64_t kLnSeriesO[%d][kLimbs] = {\n", J + 1);
        for (int j = 0; j <= J; ++j)
            std::printf("  %s,\n", limbs_lit(divi(Mp(1.0), Mp(2.0 * j + 2))).c_str());
        std::printf("};\n");
        std::printf("inline constexpr uint64_t kLn2Fixed[kLimbs] = %s;\n\n", limbs_lit(L2).c_str());
    }

    // ---------------------------------------------------------------- exp ---
    const int nExp = 1 << kExpBits;
    const Mp C = mul2(L2, -kExpBits);
    const Mp Chi = round_bits(C, kExpCHiBits);
    const Mp Clo = sub(C, Chi);
    const Mp invC = divi(Mp(1.0), C);
    std::printf("// ln 2 / 2^kExpBits = kExpCHi + kExpCLo; kExpCHi has %d significant bits\n",
                kExpCHiBits);
    std::printf("inline constexpr ExtendedReal kExpCHi = %s;\n", ld_lit(to_ld(Chi)).c_str());
    std::printf("inline constexpr ExtendedReal kExpCLo = %s;\n", ld_lit(to_ld(Clo)).c_str());
    std::printf("inline constexpr ExtendedReal kExpInvC = %s;\n", ld_lit(to_ld(invC)).c_str());
    std::printf("inline constexpr uint64_t kExpCFixed[kLimbs] = %s;\n", limbs_lit(C).c_str());
    {
        Mp cl;
        mpfr_set_ld(cl.v, to_ld(Clo), MPFR_RNDN);
        std::printf("// |kExpCLo - (ln2/2^kExpBits - kExpCHi)| = 2^%.2f\n\n",
                    log2abs(sub(Clo, cl)));
    }
    std::printf("// 2^(j/2^kExpBits) = hi + lo, hi with 32 significant bits\n");
    std::printf("struct ExpEntry { double hi; ExtendedReal lo; };\n");
    std::printf("inline constexpr ExpEntry kExpTable[%d] = {\n", nExp);
    double worst_lo = -999;
    for (int j = 0; j < nExp; ++j) {
        Mp T = exp2v(mul2(Mp(static_cast<double>(j)), -kExpBits));
        Mp Th = round_bits(T, 32);
        Mp Tl = sub(T, Th);
        long double tl = to_ld(Tl);
        Mp tlr;
        mpfr_set_ld(tlr.v, tl, MPFR_RNDN);
        double err = log2abs(sub(Tl, tlr));
        if (err > worst_lo)
            worst_lo = err;
        std::printf("  {%s, %s},\n", d_lit(to_d(Th)).c_str(), ld_lit(tl).c_str());
    }
    std::printf("};\n");
    std::printf("// |hi + lo - 2^(j/2^kExpBits)| <= 2^%.2f\n", worst_lo);
    std::printf("// 2^(j/2^kExpBits) / 2, rounded to %d fraction bits\n", 64 * kLimbs);
    std::printf("inline constexpr uint64_t kExpTFixed[%d][kLimbs] = {\n", nExp);
    for (int j = 0; j < nExp; ++j) {
        Mp T = exp2v(mul2(Mp(static_cast<double>(j)), -kExpBits));
        std::printf("  %s,\n", limbs_lit(mul2(T, -1)).c_str());
    }
    std::printf("};\n\n");
    {
        // |r| <= C (1/2 + 2^-28): the nearest-integer reduction is computed from a
        // rounded product, see ln_exp.cpp.
        Mp rmax = add(mul2(C, -1), mul2(C, -28));
        Mp rmin = sub(Mp(), rmax);
        std::vector<Mp> q = cheb_fit(g_exp, rmin, rmax, kExpDeg - 2);
        std::vector<Mp> qr;
        for (auto& c : q)
            qr.push_back(Mp(0.0)), mpfr_set_ld(qr.back().v, to_ld(c), MPFR_RNDN);
        double e = sup_err(g_exp, qr, rmin, rmax, 3, 20000);
        std::printf("// exp(r) = 1 + r + r^2/2 + r^3 (c3 + c4 r + ...), |r| <= 2^%.4f;\n",
                    log2abs(rmax));
        std::printf("// with the coefficients rounded as below, max |r^3 (g - Q)| = 2^%.2f.\n", e);
        std::printf("inline constexpr ExtendedReal kExpPoly[%d] = {\n", kExpDeg - 2);
        for (auto& c : qr)
            std::printf("  %s,\n", ld_lit(to_ld(c)).c_str());
        std::printf("};\n");
        std::fprintf(stderr, "exp poly: err 2^%.2f\n", e);
    }
    {
        // exp(r) = 1 + 2 r G(r), G(r) = sum r^i / (2 (i+1)!), for 0 <= r < C.
        int I = 0;
        Mp p = C, f(2.0);
        while (true) {
            Mp term = divi(p, mul(f, Mp(static_cast<double>(I + 2))));
            if (log2abs(term) < -(64.0 * kLimbs + 8))
                break;
            ++I;
            p = mul(p, C);
            f = mul(f, Mp(static_cast<double>(I + 1)));
        }
        std::printf("// accurate exp series: G(r) = sum_{i=0..%d} r^i / (2 (i+1)!)\n", I);
        std::printf("inline constexpr int kExpSeriesTerms = %d;\n", I + 1);
        std::printf("inline constexpr uint64_t kExpSeries[%d][kLimbs] = {\n", I + 1);
        Mp fact(1.0);
        for (int i = 0; i <= I; ++i) {
            fact = mul(fact, Mp(static_cast<double>(i + 1)));
            std::printf("  %s,\n", limbs_lit(divi(Mp(1.0), mul2(fact, 1))).c_str());
        }
        std::printf("};\n\n");
    }
    std::printf("// 2^(1024 a - 16382), a = 0..31 (all normal extended values)\n");
    std::printf("inline constexpr ExtendedReal kExpScale[32] = {\n");
    for (int a = 0; a < 32; ++a)
        std::printf("  %s,\n", ld_lit(std::ldexp(1.0L, 1024 * a - 16382)).c_str());
    std::printf("};\n");
    return 0;
}
