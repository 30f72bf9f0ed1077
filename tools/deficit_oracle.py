#!/usr/bin/env python3
"""Independent high-precision values of the frequentist test for a deficit, for the tests.

For a case's score x*, the controls' mean m, standard deviation s and size n, with
nu = n - 1 degrees of freedom, prints in 40-digit arithmetic (mpmath):

  Z-CC = (x* - m)/s, t = Z-CC / sqrt((n + 1)/n),
  P(t_nu < t)                  Student's t by the regularized incomplete beta function,
  delta_L, delta_U             the non-centralities at which the non-central t distribution
                               function with nu degrees of freedom at c = Z-CC sqrt(n) is 0.975
                               and 0.025,
  Z-CC's interval              delta_L/sqrt(n), delta_U/sqrt(n),
  the percentage's interval    100 Phi(delta_L/sqrt(n)), 100 Phi(delta_U/sqrt(n)).

The non-central t distribution function is computed from its definition, not from a series:
T = (Z + delta)/W with W = sqrt(V/nu), V chi-square with nu degrees of freedom, so
P(T <= c) = E[Phi(c W - delta)], integrated over W's density by Gauss-Legendre quadrature on
many short pieces, and the non-centralities are solved to 30 digits by bisection refined with
the secant method.

Usage: deficit_oracle.py [CASE MEAN SD N ...]   (default: the cases of the test table)
"""

import sys

import mpmath as mp

mp.mp.dps = 40

# The rows of tests/analysis/deficit_tests_test.cpp's table against this script: an extreme
# standing in a large control sample, in both directions, and the published worked example
# (a check of this script itself).
DEFAULT_CASES = [
    ("25", "100", "15", 10000),   # Z-CC = -5
    ("110", "50", "10", 10000),   # Z-CC = +6
    ("20", "100", "10", 10000),   # Z-CC = -8
    ("33", "60", "7", 20),        # the published worked example
]


def chi_root_density(nu):
    """The density of W = sqrt(V/nu), V chi-square with nu degrees of freedom, and a range
    outside which it is negligible (below 1e-60 of its peak)."""
    nu = mp.mpf(nu)
    log_const = mp.log(2 * nu) - (nu / 2) * mp.log(2) - mp.loggamma(nu / 2)

    def density(w):
        if w <= 0:
            return mp.mpf(0)
        v = nu * w * w
        return mp.exp(log_const + mp.log(w) + (nu / 2 - 1) * mp.log(v) - v / 2)

    sd = 1 / mp.sqrt(2 * nu)
    low = max(mp.mpf(0), 1 - 20 * sd)
    high = 1 + 20 * sd
    # Widen until the density at the ends is negligible against the peak near 1.
    peak = density(mp.mpf(1))
    while low > 0 and density(low) > peak * mp.mpf("1e-60"):
        low = max(mp.mpf(0), low - 5 * sd)
    while density(high) > peak * mp.mpf("1e-60"):
        high += 5 * sd
    return density, low, high


def nct_cdf_function(nu, c, pieces=100):
    density, low, high = chi_root_density(nu)
    edges = [low + (high - low) * k / pieces for k in range(pieces + 1)]

    def cdf(delta):
        f = lambda w: mp.ncdf(c * w - delta) * density(w)
        return mp.quad(f, edges, method="gauss-legendre")

    return cdf


def solve_decreasing(f, target, start, step):
    """delta with f(delta) = target, f decreasing: bracket, bisect, then secant steps."""
    lo, hi = start - step, start + step
    while f(lo) < target:
        lo -= step
        step *= 2
    while f(hi) > target:
        hi += step
        step *= 2
    for _ in range(8):
        mid = (lo + hi) / 2
        if f(mid) > target:
            lo = mid
        else:
            hi = mid
    return mp.findroot(lambda d: f(d) - target, (lo, hi), solver="secant", tol=mp.mpf("1e-60"))


def student_t_below(t, nu):
    x = nu / (nu + t * t)
    tail = mp.betainc(nu / 2, mp.mpf(1) / 2, 0, x, regularized=True) / 2
    return tail if t < 0 else 1 - tail


def oracle(case, mean, sd, n):
    case, mean, sd = mp.mpf(case), mp.mpf(mean), mp.mpf(sd)
    nu = n - 1
    z = (case - mean) / sd
    t = z / mp.sqrt(mp.mpf(n + 1) / n)
    c = z * mp.sqrt(n)
    cdf = nct_cdf_function(nu, c)
    spread = mp.sqrt(1 + c * c / (2 * nu))
    delta_l = solve_decreasing(cdf, mp.mpf("0.975"), c, spread)
    delta_u = solve_decreasing(cdf, mp.mpf("0.025"), c, spread)
    root_n = mp.sqrt(n)
    return {
        "z_cc": z,
        "t": t,
        "p_below": student_t_below(t, mp.mpf(nu)),
        "z_cc_lower": delta_l / root_n,
        "z_cc_upper": delta_u / root_n,
        "percent_lower": 100 * mp.ncdf(delta_l / root_n),
        "percent_upper": 100 * mp.ncdf(delta_u / root_n),
    }


def main(argv):
    if argv:
        if len(argv) % 4:
            sys.exit("usage: deficit_oracle.py [CASE MEAN SD N ...]")
        cases = [(argv[i], argv[i + 1], argv[i + 2], int(argv[i + 3]))
                 for i in range(0, len(argv), 4)]
    else:
        cases = DEFAULT_CASES
    for case, mean, sd, n in cases:
        values = oracle(case, mean, sd, n)
        print(f"case {case}, mean {mean}, sd {sd}, n {n}")
        for name, value in values.items():
            print(f"  {name:14} {mp.nstr(value, 25)}")


if __name__ == "__main__":
    main(sys.argv[1:])
