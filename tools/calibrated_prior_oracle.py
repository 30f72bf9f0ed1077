#!/usr/bin/env python3
"""An independent simulation of the Bayesian difference tests under the calibrated prior.

This script is the source of the table in tests/analysis/calibrated_prior_test.cpp
(CalibratedPrior.SmallestSampleAgreesWithAnIndependentSimulation): run it as

    python3 tools/calibrated_prior_oracle.py              # the table's cases, 10^6 draws each
    python3 tools/calibrated_prior_oracle.py --draws N    # another number of draws

It shares nothing with the program but the model: Python's own generator (the Mersenne
Twister, seeded 1), and the Wishart matrix as the sum of nu outer products of normal vectors
rather than the program's Bartlett route, so that it checks that route and the inversion of
nearly singular draws at once. For the control sample's means, SDs, correlation r and size n,
and the case's scores:

  S   the scatter matrix (n - 1) x the sample covariance; S* = (n - 2) S / (n - 1)
  W   the sum of x_k x_kᵀ, k = 1 .. nu = n - 2, x_k normal with covariance S*⁻¹
      (a Wishart draw with nu degrees of freedom and scale S*⁻¹); Sigma = W⁻¹
  the calibrated prior's acceptance: u uniform, Sigma kept when u² <= 1 - rho², rho
      Sigma's correlation, else drawn again
  mu  normal with mean the sample's means and covariance Sigma / n
  t   standardized: (z_x - z_y) / sqrt(2 - 2 rho), z = (case - mu) / sigma;
      unstandardized: ((x - mu_x) - (y - mu_y)) / sqrt(Sigma11 + Sigma22 - 2 Sigma12)
  Phi(t), averaged over the draws: the proportion of the control population whose
      difference lies below the case's; printed as a percentage with its Monte Carlo
      standard error (the SD of Phi(t) over the draws / sqrt(draws)).

nu must be a whole number, which it is (n - 2). The inverse of the 2 x 2 W is its adjugate over
its determinant, in Python's doubles; at these sizes that is far more accurate than the
Monte Carlo error.

Usage: calibrated_prior_oracle.py [--draws N]
"""

import math
import random
import sys

# (kind, mean x, sd x, mean y, sd y, r, n, case x, case y): the table's cases.
CASES = [
    ("standardized", 100.0, 15.0, 50.0, 10.0, 0.3, 4, 95.0, 40.0),
    ("standardized", 100.0, 15.0, 50.0, 10.0, -0.5, 4, 95.0, 40.0),
    ("standardized", 100.0, 15.0, 50.0, 10.0, 0.9, 4, 95.0, 40.0),
    ("unstandardized", 100.0, 15.0, 50.0, 10.0, 0.6, 4, 95.0, 40.0),
]


def simulate(kind, mx, sx, my, sy, r, n, cx, cy, draws, rng):
    nu = n - 2
    shrink = (n - 2) / (n - 1)
    s11 = sx * sx * (n - 1) * shrink
    s22 = sy * sy * (n - 1) * shrink
    s12 = sx * sy * r * (n - 1) * shrink
    # The scale of W is S*⁻¹; its Cholesky factor draws the normal vectors.
    det = s11 * s22 - s12 * s12
    b11, b12, b22 = s22 / det, -s12 / det, s11 / det
    l11 = math.sqrt(b11)
    l21 = b12 / l11
    l22 = math.sqrt(b22 - l21 * l21)
    total = 0.0
    total2 = 0.0
    for _ in range(draws):
        while True:
            w11 = w12 = w22 = 0.0
            for _k in range(nu):
                g1 = rng.gauss(0.0, 1.0)
                g2 = rng.gauss(0.0, 1.0)
                x1 = l11 * g1
                x2 = l21 * g1 + l22 * g2
                w11 += x1 * x1
                w12 += x1 * x2
                w22 += x2 * x2
            wdet = w11 * w22 - w12 * w12
            if wdet <= 0.0:
                continue  # a draw of probability zero, lost to rounding
            c11, c12, c22 = w22 / wdet, -w12 / wdet, w11 / wdet
            rho = c12 / math.sqrt(c11 * c22)
            u = rng.random()
            if u * u <= 1.0 - rho * rho:
                break
        k11 = math.sqrt(c11 / n)
        k21 = c12 / n / k11
        k22 = math.sqrt(max(c22 / n - k21 * k21, 0.0))
        z1 = rng.gauss(0.0, 1.0)
        z2 = rng.gauss(0.0, 1.0)
        mux = mx + k11 * z1
        muy = my + k21 * z1 + k22 * z2
        if kind == "standardized":
            zx = (cx - mux) / math.sqrt(c11)
            zy = (cy - muy) / math.sqrt(c22)
            t = (zx - zy) / math.sqrt(2.0 - 2.0 * rho)
        else:
            t = ((cx - mux) - (cy - muy)) / math.sqrt(c11 + c22 - 2.0 * c12)
        p = 0.5 * math.erfc(-t / math.sqrt(2.0))
        total += p
        total2 += p * p
    mean = total / draws
    sd = math.sqrt(max(total2 / draws - mean * mean, 0.0))
    return 100.0 * mean, 100.0 * sd / math.sqrt(draws)


def main(argv):
    draws = 1000000
    if len(argv) == 2 and argv[0] == "--draws":
        draws = int(argv[1])
    elif argv:
        sys.exit(__doc__.strip().splitlines()[-1])
    rng = random.Random(1)
    for case in CASES:
        percent, error = simulate(*case, draws, rng)
        kind, mx, sx, my, sy, r, n, cx, cy = case
        print(f'{{"{kind}", {mx}, {sx}, {my}, {sy}, {r}, {n}, {cx}, {cy}, '
              f'{percent:.4f}, {error:.4f}}},')


if __name__ == "__main__":
    main(sys.argv[1:])
