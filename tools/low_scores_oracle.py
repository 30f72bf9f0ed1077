#!/usr/bin/env python3
"""Independent high-precision base rates of low scores in a battery, for the tests.

For k tests whose scores are standard normal with a common correlation r in [0, 1), and a
score low when its z is at or below the cutoff c, prints for j = 0..k the proportion of the
population with at least j low scores, in 40-digit arithmetic (mpmath):

  r = 0:      the binomial tail  sum_{i>=j} C(k,i) p^i (1-p)^(k-i),  p = Phi(c);
  0 < r < 1:  the integral over the common factor F,
              integral of phi(f) P(Binomial(k, q(f)) >= j) df,  q(f) = Phi((c - sqrt(r) f)/sqrt(1-r)),
              by mpmath's tanh-sinh quadrature on (-inf, -8], [-8, 0], [0, 8], [8, inf).

Also the cutoffs: Phi^-1(P/100) for a percentile P, by mpmath's own inverse of erfc.

Usage: low_scores_oracle.py K R C        (C a z score)
       low_scores_oracle.py --percentile P
"""
import sys

import mpmath as mp

mp.mp.dps = 40


def phi_cdf(x):
    return mp.ncdf(x)


def tail(k, j, q, notq):
    return mp.fsum(mp.binomial(k, i) * q**i * notq**(k - i) for i in range(j, k + 1))


def rates(k, r, c):
    k, r, c = int(k), mp.mpf(r), mp.mpf(c)
    out = [mp.mpf(1)]
    for j in range(1, k + 1):
        if r == 0:
            out.append(tail(k, j, phi_cdf(c), phi_cdf(-c)))
            continue
        a, s = mp.sqrt(r), mp.sqrt(1 - r)

        def f(x):
            y = (c - a * x) / s
            return mp.npdf(x) * tail(k, j, phi_cdf(y), phi_cdf(-y))

        out.append(mp.quad(f, [-mp.inf, -8, 0, 8, mp.inf]))
    return out


def main(argv):
    if len(argv) == 2 and argv[0] == "--percentile":
        p = mp.mpf(argv[1]) / 100
        print(mp.nstr(-mp.sqrt(2) * mp.erfinv(1 - 2 * p), 20))
        return 0
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    for j, value in enumerate(rates(*argv)):
        print(j, mp.nstr(value, 20))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
