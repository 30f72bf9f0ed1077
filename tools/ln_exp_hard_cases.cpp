// Search for arguments of ln and exp whose exact result lies close to a
// rounding midpoint of the long double format ("hard cases"), printed as the
// table tests/distrib/ln_exp_hard_cases.inc.
//
// Strategy:
//  - random arguments over the program's ranges and the whole domain are
//    filtered by the library's fast path: an argument it cannot round is one
//    whose result lies within about 2^-13 ulp of a midpoint; only those are
//    evaluated with MPFR at 320 bits, and the closest are kept;
//  - exp near 0 is searched by construction: x* = log1p(midpoint) rounded to
//    the nearest long double lands within ulp(x)/2 of x*, i.e. about
//    2^(s-1) ulp of the result for x near 2^s;
//  - arguments whose exp result is subnormal are searched with MPFR directly.
//
// Build: cmake --build build --target ln_exp_hard_cases
// Run:   build/bin/ln_exp_hard_cases [log2(samples per function)] >
// tests/distrib/ln_exp_hard_cases.inc
#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "distrib/ln_exp.h"

namespace {

struct Case {
    bool is_exp;
    long double x;
    double k;  // the exact result is 2^-k ulp away from the nearest midpoint
};

// -log2 of the distance (in ulps of the long double result) from f(x) to the
// nearest rounding midpoint; f(x) must be a finite nonzero value in range.
double midpoint_closeness(bool is_exp, long double x) {
    mpfr_t a, y, z;
    mpfr_inits2(320, a, y, z, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_ld(a, x, MPFR_RNDN);
    if (is_exp)
        mpfr_exp(y, a, MPFR_RNDN);
    else
        mpfr_log(y, a, MPFR_RNDN);
    mpfr_abs(y, y, MPFR_RNDN);
    // y = m 2^e with m in [1/2, 1): ulp = 2^(e - 64), or 2^-16445 below 2^-16382.
    long ulp_exp = mpfr_get_exp(y) - 64;
    if (ulp_exp < -16445)
        ulp_exp = -16445;
    mpfr_mul_2si(z, y, -ulp_exp, MPFR_RNDN);
    mpfr_frac(z, z, MPFR_RNDN);
    mpfr_sub_d(z, z, 0.5, MPFR_RNDN);
    mpfr_abs(z, z, MPFR_RNDN);
    double k = 400;
    if (!mpfr_zero_p(z)) {
        mpfr_log2(z, z, MPFR_RNDN);
        k = -mpfr_get_d(z, MPFR_RNDN);
    }
    mpfr_clears(a, y, z, static_cast<mpfr_ptr>(nullptr));
    return k;
}

long double from_parts(uint64_t mant, unsigned se) {
    unsigned char b[sizeof(long double)] = {};
    std::memcpy(b, &mant, 8);
    const uint16_t s = static_cast<uint16_t>(se);
    std::memcpy(b + 8, &s, 2);
    long double x;
    std::memcpy(&x, b, sizeof x);
    return x;
}

// Keeps the `keep` cases with the largest k per label.
void keep_best(std::vector<Case>& v, size_t keep) {
    std::sort(v.begin(), v.end(), [](const Case& p, const Case& q) { return p.k > q.k; });
    if (v.size() > keep)
        v.resize(keep);
}

}  // namespace

int main(int argc, char** argv) {
    const int log2n = argc > 1 ? std::atoi(argv[1]) : 24;
    const uint64_t n = uint64_t{1} << log2n;
    std::mt19937_64 rng(20240611);
    std::vector<Case> out;

    // ln, random arguments filtered by the fast path.
    {
        std::vector<Case> found;
        std::uniform_real_distribution<double> u01(0.0, 1.0);
        for (uint64_t i = 0; i < n; ++i) {
            long double x;
            switch (i % 4) {
                case 0: {  // uniform in bits over all positive finite numbers
                    const unsigned se = static_cast<unsigned>(rng() % 0x7fff);
                    uint64_t m = rng();
                    m = se ? (m | (uint64_t{1} << 63)) : (m >> 1);
                    x = from_parts(m, se);
                    if (x == 0)
                        continue;
                    break;
                }
                case 1:  // log-uniform over [1e-10, 1e10]
                    x = std::pow(10.0L, static_cast<long double>(u01(rng)) * 20 - 10);
                    x *= 1 + static_cast<long double>(rng() >> 11) * 0x1p-64L;
                    break;
                case 2:  // uniform (0, 1) at full precision
                    x = static_cast<long double>(rng() | 1) * 0x1p-64L;
                    break;
                default:  // uniform [1, 2^31]
                    x = 1 + static_cast<long double>(rng() >> 1) * 0x1p-32L;
                    break;
            }
            long double r;
            if (talvane::detail::LnFast(x, &r))
                continue;
            found.push_back({false, x, midpoint_closeness(false, x)});
        }
        std::fprintf(stderr, "ln: %zu fast-path fallbacks in %llu samples\n", found.size(),
                     static_cast<unsigned long long>(n));
        keep_best(found, 60);
        out.insert(out.end(), found.begin(), found.end());
    }

    // exp, random arguments filtered by the fast path.
    {
        std::vector<Case> found;
        std::uniform_real_distribution<double> u01(0.0, 1.0);
        for (uint64_t i = 0; i < n; ++i) {
            long double x;
            const long double frac = static_cast<long double>(rng() >> 11) * 0x1p-53L;
            switch (i % 3) {
                case 0:  // uniform over [-1e4, 1e4]
                    x = (static_cast<long double>(u01(rng)) * 2 - 1) * 1e4L + frac * 0x1p-40L;
                    break;
                case 1: {  // uniform in bits, |x| in [2^-65, 2^13)
                    const unsigned e = 0x3fff - 65 + static_cast<unsigned>(rng() % 78);
                    x = from_parts(rng() | (uint64_t{1} << 63), e | ((rng() & 1) << 15));
                    break;
                }
                default:  // uniform over the normal-result range
                    x = -11355 + static_cast<long double>(u01(rng)) * (11355 + 11355) +
                        frac * 0x1p-40L;
                    break;
            }
            long double r;
            if (talvane::detail::ExpFast(x, &r))
                continue;
            found.push_back({true, x, midpoint_closeness(true, x)});
        }
        std::fprintf(stderr, "exp: %zu fast-path fallbacks in %llu samples\n", found.size(),
                     static_cast<unsigned long long>(n));
        keep_best(found, 60);
        out.insert(out.end(), found.begin(), found.end());
    }

    // exp near 0 by construction, both signs, x around 2^s for s = -64 .. -20.
    {
        std::vector<Case> found;
        mpfr_t mid, xs;
        mpfr_inits2(320, mid, xs, static_cast<mpfr_ptr>(nullptr));
        for (int s = -64; s <= -20; ++s) {
            for (int sign = 0; sign < 2; ++sign) {
                std::vector<Case> local;
                for (int trial = 0; trial < 400; ++trial) {
                    // A midpoint of the result grid near 1 + sign * 2^s * (1 + frac):
                    // above 1 the grid is 2^-63, below 1 it is 2^-64.
                    const long double f = 1 + static_cast<long double>(rng() >> 11) * 0x1p-53L;
                    const int g = sign ? -64 : -63;
                    mpfr_set_ld(mid, f, MPFR_RNDN);
                    mpfr_mul_2si(mid, mid, s - g, MPFR_RNDN);
                    mpfr_rint_floor(mid, mid, MPFR_RNDN);
                    mpfr_add_d(mid, mid, 0.5, MPFR_RNDN);
                    mpfr_mul_2si(mid, mid, g, MPFR_RNDN);
                    if (sign)
                        mpfr_neg(mid, mid, MPFR_RNDN);
                    mpfr_log1p(xs, mid, MPFR_RNDN);
                    const long double x = mpfr_get_ld(xs, MPFR_RNDN);
                    local.push_back({true, x, midpoint_closeness(true, x)});
                }
                keep_best(local, 1);
                found.insert(found.end(), local.begin(), local.end());
            }
        }
        mpfr_clears(mid, xs, static_cast<mpfr_ptr>(nullptr));
        keep_best(found, 40);
        out.insert(out.end(), found.begin(), found.end());
    }

    // exp with subnormal results: MPFR directly.
    {
        std::vector<Case> found;
        for (int i = 0; i < 20000; ++i) {
            const long double x = -11399.4L + static_cast<long double>(rng() >> 11) * 0x1p-53L *
                                                  (11399.4L - 11355.2L);
            found.push_back({true, x, midpoint_closeness(true, x)});
        }
        keep_best(found, 10);
        out.insert(out.end(), found.begin(), found.end());
    }

    std::printf("// Generated by tools/ln_exp_hard_cases.cpp (2^%d samples per function).\n",
                log2n);
    std::printf("// {is_exp, x, k}: the exact result lies 2^-k ulp from a rounding midpoint; x is\n"
                "// given by its literal and its bits, so that the table means the same where\n"
                "// long double is another type.\n");
    for (const Case& c : out) {
        std::uint64_t significand;
        std::uint16_t signExponent;
        std::memcpy(&significand, &c.x, sizeof significand);
        std::memcpy(&signExponent, reinterpret_cast<const char*>(&c.x) + 8, sizeof signExponent);
        std::printf("{%s, ExtendedConstant(%LaL, 0x%016llx, 0x%04x), %.1f},\n",
                    c.is_exp ? "true" : "false", c.x, static_cast<unsigned long long>(significand),
                    static_cast<unsigned>(signExponent), c.k);
    }
    return 0;
}
