#!/usr/bin/env python3
"""Independent high-precision values of a profile's abnormality, for the tests.

This script is the source of the table of cases in tests/analysis/profile_test.cpp
(ProfileOracle): run it as

    python3 tools/profile_oracle.py            # the table's rows, as C++ initializers
    python3 tools/profile_oracle.py --verbose  # the same with every value to 30 digits
    python3 tools/profile_oracle.py P N FIRST OTHERS ...   # other cases

A case is p tests with means 0, standard deviations 1 and identity correlations, n controls,
and the case's score FIRST on the first test and OTHERS on each of the other p - 1, so that
the squared Mahalanobis distance is lambda0 = FIRST^2 + (p - 1) OTHERS^2. The scores are
taken as the doubles the C++ passes (Python floats, exact in mpmath), and lambda0 is their
exact sum of squares; the table's scores are dyadic with few bits, so lambda0 is a double too
and the C++ computes it without rounding (except the published worked example's sqrt(0.4),
whose square is within an ulp of the C++'s).

From lambda0, in 50-digit arithmetic (mpmath):

  T^2 = n lambda0/(n + 1),
  Hotelling's p     P(F(p, n - p) > (n - p) T^2/(p (n - 1))), by the regularized incomplete
                    beta function: P(F(a, b) > f) = I_{b/(b + a f)}(b/2, a/2);
  plug-in p         P(chi2_p > n lambda0/(n - 1)), by the regularized upper gamma function;
  F0 = n (n - p) lambda0/((n - 1) p);
  the non-central F(p, d) distribution function with non-centrality L, d = n - p, as the
  Poisson mixture
      P(F <= f; L) = sum_j e^(-L/2) (L/2)^j / j!  I_x(p/2 + j, d/2),   x = p f/(p f + d),
  summed outward from the Poisson mode until the weights left are below 1e-60, the incomplete
  beta functions from one at the mode by I_x(a + 1, b) = I_x(a, b) - x^a (1 - x)^b/(a B(a, b));
  L_q, the non-centrality at which P(F <= F0; L) = q, and 0 when the central F's distribution
  function at F0 is at most q already (the estimate then at its bound): bracketed by doubling,
  bisected, and refined by the secant method to 40 digits;
  the median estimate 1 - G_p(L_0.5/n), G_p the chi2_p distribution function, and the 95%
  interval from 1 - G_p(L_0.025/n) (lower) to 1 - G_p(L_0.975/n) (upper).

Usage: profile_oracle.py [--verbose] [--check] [P N FIRST OTHERS ...]
  --check  also compares the Poisson mixture's recurrence with each term's incomplete beta
           function computed afresh, at the table's non-centralities.
"""

import math
import sys

import mpmath as mp

mp.mp.dps = 50

# The rows of tests/analysis/profile_test.cpp's ProfileOracle table: (p, n, first, others,
# what the case exercises). Scores are exact doubles.
DEFAULT_CASES = [
    (4, 24, math.sqrt(0.4), 0.0, "the published worked example, lambda0 = 0.4 (to an ulp)"),
    (2, 3, 1.5, 0.5, "n just above p: F(2, 1)"),
    (2, 1000, 6.0, 4.5, "a large sample, lambda0 = 56.25: tail probabilities near 1e-12"),
    (2, 30, 0.015625, 0.0, "lambda0 = 1/4096: every L_q is 0, every estimate at its bound"),
    (3, 30, 1.0, 0.0, "lambda0 = 1: no estimate at its bound"),
    (3, 15, 2.5, 1.75, "lambda0 = 12.375, a moderate sample"),
    (5, 6, 2.0, 1.0, "n just above p: F(5, 1)"),
    (5, 200, 3.5, 2.25, "lambda0 = 32.5: tail probabilities near 1e-6"),
    (8, 40, 4.0, 1.5, "lambda0 = 31.75, eight tests"),
    (10, 1000, 6.0, 1.5, "lambda0 = 56.25, ten tests in a large sample: tails near 1e-8"),
    (12, 13, 3.0, 1.0, "n just above p: F(12, 1), the median at its bound"),
    (20, 21, 2.0, 1.0, "the most tests, n just above p: F(20, 1)"),
    (20, 60, 1.0, 0.5, "twenty tests, lambda0 = 5.75: every estimate near 1"),
    (20, 1000, 7.0, 1.25, "twenty tests in a large sample, lambda0 = 78.6875"),
]

QUANTILES = (mp.mpf("0.5"), mp.mpf("0.025"), mp.mpf("0.975"))


def f_upper(f, a, b):
    """P(F(a, b) > f)."""
    return mp.betainc(b / 2, a / 2, 0, b / (b + a * f), regularized=True)


def chi2_upper(x, k):
    """P(chi2_k > x)."""
    return mp.gammainc(k / 2, x / 2, mp.inf, regularized=True)


def noncentral_f_cdf(f, p, d, l):
    """P(F <= f) for the non-central F(p, d) with non-centrality l, the Poisson mixture."""
    a, b = p / 2, d / 2
    x = p * f / (p * f + d)
    if l == 0:
        return mp.betainc(a, b, 0, x, regularized=True)
    mu = l / 2
    tiny = mp.mpf(10) ** -60
    mode = int(mp.floor(mu))
    w_mode = mp.exp(-mu + mode * mp.log(mu) - mp.loggamma(mode + 1)) if mode > 0 else mp.exp(-mu)
    i_mode = mp.betainc(a + mode, b, 0, x, regularized=True)
    # t_j = x^(a+j) (1-x)^b / ((a+j) B(a+j, b)), so that I_x(a+j+1, b) = I_x(a+j, b) - t_j.
    log_t_mode = ((a + mode) * mp.log(x) + b * mp.log1p(-x) + mp.loggamma(a + mode + b)
                  - mp.loggamma(a + mode + 1) - mp.loggamma(b))
    t_mode = mp.exp(log_t_mode)
    total = w_mode * i_mode
    # Upward from the mode.
    j, w, i, t = mode, w_mode, i_mode, t_mode
    while True:
        i = i - t
        t = t * x * (a + j + b) / (a + j + 1)
        w = w * mu / (j + 1)
        j += 1
        total += w * i
        if w < tiny:
            break
    # Downward from the mode.
    j, w, i, t = mode, w_mode, i_mode, t_mode
    while j > 0:
        # t_{j-1} from t_j, then I_x(a+j-1, b) = I_x(a+j, b) + t_{j-1}.
        t = t * (a + j) / (x * (a + j - 1 + b))
        i = i + t
        w = w * j / mu
        j -= 1
        total += w * i
        if w < tiny:
            break
    return total


def noncentral_f_cdf_direct(f, p, d, l):
    """The same mixture with every incomplete beta function computed afresh (for --check)."""
    a, b = p / 2, d / 2
    x = p * f / (p * f + d)
    mu = l / 2
    mode = int(mp.floor(mu))
    total = mp.mpf(0)
    for direction in (1, -1):
        j = mode if direction == 1 else mode - 1
        while j >= 0:
            w = mp.exp(-mu + j * mp.log(mu) - mp.loggamma(j + 1))
            total += w * mp.betainc(a + j, b, 0, x, regularized=True)
            if w < mp.mpf(10) ** -60:
                break
            j += direction
    return total


def noncentrality_of_quantile(f, p, d, q):
    """L with P(F(p, d; L) <= f) = q; 0 when the central F's is at most q."""
    cdf = lambda l: noncentral_f_cdf(f, p, d, l)
    if cdf(mp.mpf(0)) <= q:
        return mp.mpf(0)
    lo, hi = mp.mpf(0), mp.mpf(1)
    while cdf(hi) > q:
        lo, hi = hi, 2 * hi
    for _ in range(30):
        mid = (lo + hi) / 2
        if cdf(mid) > q:
            lo = mid
        else:
            hi = mid
    root = mp.findroot(lambda l: cdf(l) - q, (lo, hi), solver="secant",
                       tol=mp.mpf(10) ** -(2 * mp.mp.dps - 20))
    if not lo <= root <= hi:
        raise ArithmeticError(f"the secant left the bracket for q = {q}")
    if abs(cdf(root) - q) > mp.mpf(10) ** -40:
        raise ArithmeticError(f"L_q not solved for q = {q}")
    return root


def oracle(p, n, first, others):
    lam = mp.mpf(first) ** 2 + (p - 1) * mp.mpf(others) ** 2
    p_, n_ = mp.mpf(p), mp.mpf(n)
    d = n_ - p_
    t2 = n_ * lam / (n_ + 1)
    hotelling_f = d * t2 / (p_ * (n_ - 1))
    chi_square = n_ * lam / (n_ - 1)
    f0 = n_ * d * lam / ((n_ - 1) * p_)
    l50, l025, l975 = (noncentrality_of_quantile(f0, p_, d, q) for q in QUANTILES)
    beyond = lambda l: chi2_upper(l / n_, p_)
    return {
        "lambda0": lam,
        "hotelling_p": f_upper(hotelling_f, p_, d),
        "chi_square_p": chi2_upper(chi_square, p_),
        "f0": f0,
        "median": beyond(l50),
        "lower": beyond(l025),
        "upper": beyond(l975),
        "median_at_bound": l50 == 0,
        "lower_at_bound": l025 == 0,
        "upper_at_bound": l975 == 0,
        "l50": l50,
        "l025": l025,
        "l975": l975,
    }


def cpp_double(x):
    """A double literal with 17 significant digits."""
    return mp.nstr(x, 17, min_fixed=-4, max_fixed=6, strip_zeros=False)


def score_literal(x):
    return repr(float(x))


def main(argv):
    verbose = "--verbose" in argv
    check = "--check" in argv
    argv = [a for a in argv if a not in ("--verbose", "--check")]
    if argv:
        if len(argv) % 4:
            sys.exit("usage: profile_oracle.py [--verbose] [--check] [P N FIRST OTHERS ...]")
        cases = [(int(argv[i]), int(argv[i + 1]), float(argv[i + 2]), float(argv[i + 3]), "")
                 for i in range(0, len(argv), 4)]
    else:
        cases = DEFAULT_CASES
    print("// {p, n, first, others,")
    print("//  hotellingP, chiSquareP, f0,")
    print("//  median, lower, upper, medianAtBound, lowerAtBound, upperAtBound}")
    for p, n, first, others, note in cases:
        v = oracle(p, n, first, others)
        print(f"// {note + ' ' if note else ''}(tools/profile_oracle.py)")
        scores = [str(p), str(n), score_literal(first), score_literal(others)]
        tests = [cpp_double(v[k]) for k in ("hotelling_p", "chi_square_p", "f0")]
        estimates = [cpp_double(v[k]) for k in ("median", "lower", "upper")]
        estimates += ["true" if v[k] else "false" for k in
                      ("median_at_bound", "lower_at_bound", "upper_at_bound")]
        print("{" + ", ".join(scores) + ",")
        print(" " + ", ".join(tests) + ",")
        print(" " + ", ".join(estimates) + "},")
        if verbose:
            for name, value in v.items():
                shown = value if isinstance(value, bool) else mp.nstr(value, 30)
                print(f"//   {name:16} {shown}")
        if check:
            d = mp.mpf(n - p)
            for key in ("l50", "l025", "l975"):
                if v[key] == 0:
                    continue
                a = noncentral_f_cdf(v["f0"], mp.mpf(p), d, v[key])
                b = noncentral_f_cdf_direct(v["f0"], mp.mpf(p), d, v[key])
                print(f"//   check {key}: recurrence - direct = {mp.nstr(a - b, 5)}")


if __name__ == "__main__":
    main(sys.argv[1:])
