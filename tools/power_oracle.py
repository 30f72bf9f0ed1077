#!/usr/bin/env python3
"""Independent high-precision values of the t tests' power in closed form, for the tests.

This script is the source of the table of cases in tests/analysis/power_closed_form_test.cpp
(PowerClosedFormOracle): run it as

    python3 tools/power_oracle.py            # the table's rows, as C++ initializers
    python3 tools/power_oracle.py --verbose  # the same with every value to 30 digits
    python3 tools/power_oracle.py TAILS ALPHA N D ...   # other cases (TAILS: lower, upper, both)

It uses mpmath alone, in 50-digit arithmetic. A case is the standardized effect d, the control
sample's size n, the significance level alpha and the tails; d and alpha are taken as the
doubles the C++ passes (Python floats, exact in mpmath). With nu = n - 1 and the
non-centrality delta = d sqrt(n/(n + 1)):

  t_q    the central t's q-quantile on nu degrees of freedom, solved by bisection of
         P(T <= t) = I_{nu/(nu + t^2)}(nu/2, 1/2)/2 (t < 0; t_(1-q) = -t_q) to 45 digits;
  F      the non-central t's distribution function, from its definition
         T = (Z + delta)/W, W = sqrt(V/nu), V chi-square on nu degrees of freedom, Z standard
         normal independent of V:
             P(T <= t) = E[Phi(t W - delta)],  P(T > t) = E[Phi(delta - t W)],
         integrated over W's density by tanh-sinh quadrature on pieces around the integrand's
         peak (the integrand is log-concave; its ends are cut where it has fallen below
         e^-160 of the peak). Each tail is integrated directly, so a small tail probability is
         never a difference of numbers near 1;
  power  lower tail F(t_alpha), upper tail 1 - F(t_(1-alpha)), both tails
         F(t_(alpha/2)) + 1 - F(t_(1-alpha/2));
  ceiling  the limit as n grows: Phi(z_alpha - d) (lower), Phi(z_alpha + d) (upper),
         Phi(z_(alpha/2) - d) + Phi(z_(alpha/2) + d) (both), z_q the normal q-quantile.

Every run cross-checks each value a second way and stops if the two disagree beyond a
relative 1e-30: the non-central t's distribution function also as its series of incomplete
beta functions with Poisson and gamma weights (in 120-digit arithmetic, so that the series'
cancellation costs nothing), and each quantile by the integral above at delta = 0 (which must
give back q) and, for nu = 1 and 2, by the closed forms tan(pi (q - 1/2)) and
(2q - 1)/sqrt(2q(1 - q)).

Usage: power_oracle.py [--verbose] [TAILS ALPHA N D ...]
"""

import sys

import mpmath as mp

mp.mp.dps = 50

# The rows of tests/analysis/power_closed_form_test.cpp's PowerClosedFormOracle table:
# (tails, alpha, n, d, what the case exercises). alpha and d are exact doubles.
DEFAULT_CASES = [
    ("lower", 0.05, 16, -2.0, "the published worked example: case 70, mean 100, SD 15"),
    ("lower", 0.05, 15, -2.0, "the published worked example with n 15"),
    ("lower", 0.05, 2, -1.0, "n 2: one degree of freedom"),
    ("lower", 0.01, 2, -0.25, "n 2, a small effect"),
    ("lower", 0.01, 3, -2.5, "n 3"),
    ("lower", 0.05, 10, 0.0, "no effect: the power is alpha"),
    ("lower", 0.05, 40, -0.125, "a small effect"),
    ("lower", 0.01, 10000, -1.0, "a large sample"),
    ("lower", 0.05, 10000, -6.0, "a large sample and effect: power near 1"),
    ("lower", 0.01, 50, -6.0, "a large effect"),
    ("lower", 0.05, 2, -6.0, "n 2, a large effect"),
    ("lower", 0.05, 20, 1.0, "the effect against the tail: power below alpha"),
    ("lower", 0.01, 200, 2.5, "the effect against the tail: power near 1e-5"),
    ("upper", 0.05, 2, 2.0, "n 2"),
    ("upper", 0.01, 3, 6.0, "n 3, a large effect"),
    ("upper", 0.01, 30, 1.5, "a moderate sample"),
    ("upper", 0.05, 10000, 3.0, "a large sample"),
    ("upper", 0.01, 10000, 0.0, "no effect in a large sample: the power is alpha"),
    ("upper", 0.05, 5, -1.0, "the effect against the tail: power below alpha"),
    ("both", 0.05, 2, -3.0, "n 2"),
    ("both", 0.01, 3, 1.0, "n 3"),
    ("both", 0.01, 10, 0.0, "no effect: the power is alpha"),
    ("both", 0.05, 25, -2.5, "a moderate sample"),
    ("both", 0.01, 100, 4.0, "a large effect"),
    ("both", 0.01, 10000, 0.5, "a large sample, a small effect"),
    ("both", 0.05, 10000, -6.0, "a large sample and effect: power near 1"),
]

CPP_TAILS = {"lower": "PowerTails::Lower", "upper": "PowerTails::Upper",
             "both": "PowerTails::Both"}
CUTOFF = 160  # the integrand's ends are where it is e^-CUTOFF of its peak
AGREEMENT = mp.mpf("1e-30")


def student_t_below_negative(t, nu):
    """P(T <= t) for t <= 0, the central t on nu degrees of freedom."""
    return mp.betainc(nu / 2, mp.mpf(1) / 2, 0, nu / (nu + t * t), regularized=True) / 2


def t_quantile(q, nu):
    """The central t's q-quantile, by bisection on x = nu/(nu + t^2) for q < 1/2."""
    if q == mp.mpf(1) / 2:
        return mp.mpf(0)
    if q > mp.mpf(1) / 2:
        return -t_quantile(1 - q, nu)
    # P(T <= t) = I_x(nu/2, 1/2)/2 rises with x from 0 (t = -inf) to 1/2 (t = 0).
    low, high = mp.mpf(0), mp.mpf(1)
    for _ in range(400):
        mid = (low + high) / 2
        if mp.betainc(nu / 2, mp.mpf(1) / 2, 0, mid, regularized=True) / 2 < q:
            low = mid
        else:
            high = mid
        if high - low < mp.mpf(10) ** -46 * high:
            break
    x = (low + high) / 2
    return -mp.sqrt(nu * (1 - x) / x)


def log_w_density(nu):
    """log of the density of W = sqrt(V/nu), V chi-square on nu degrees of freedom."""
    const = mp.log(2 * nu) - (nu / 2) * mp.log(2) - mp.loggamma(nu / 2) + (nu / 2 - 1) * mp.log(nu)

    def log_density(w):
        return const + (nu - 1) * mp.log(w) - nu * w * w / 2

    return log_density


def nct_tail_integral(t, nu, delta, upper):
    """P(T <= t) (upper False) or P(T > t) (upper True) for the non-central t with nu degrees
    of freedom and non-centrality delta, by quadrature of E[Phi(+-(t W - delta))]."""
    log_density = log_w_density(nu)
    sign = -1 if upper else 1

    def g(w):
        # log of the integrand; for nu = 1 the density is 2 phi(w), finite at 0.
        if w == 0:
            if nu == 1:
                return log_density_at_zero_nu1 + mp.log(mp.ncdf(sign * (-delta)))
            return -mp.inf
        return log_density(w) + mp.log(mp.ncdf(sign * (t * w - delta)))

    log_density_at_zero_nu1 = mp.log(2 / mp.sqrt(2 * mp.pi))

    # The peak of the log-concave integrand: ternary search on (0, far).
    far = mp.mpf(2)
    while g(far) > g(far / 2):
        far *= 2
    low, high = mp.mpf(0), far
    for _ in range(300):
        m1 = low + (high - low) / 3
        m2 = high - (high - low) / 3
        if g(m1) < g(m2):
            low = m1
        else:
            high = m2
        if high - low < mp.mpf(10) ** -30:
            break
    peak = (low + high) / 2
    top = g(peak)
    # A width from the density's own spread, then the ends where g has fallen by CUTOFF.
    width = 1 / mp.sqrt(2 * nu)
    left = peak
    step = width
    while left > 0 and g(left) > top - CUTOFF:
        left = max(mp.mpf(0), left - step)
        step *= 2
    right = peak
    step = width
    while g(right) > top - CUTOFF:
        right += step
        step *= 2
    pieces = 24
    points = [left + (peak - left) * i / pieces for i in range(pieces)]
    points += [peak + (right - peak) * i / pieces for i in range(pieces + 1)]
    return mp.quad(lambda w: mp.exp(g(w)) if w > 0 or nu == 1 else mp.mpf(0), points)


def nct_below_series(t, nu, delta):
    """P(T <= t) by the series of incomplete beta functions, in 120-digit arithmetic."""
    with mp.workdps(120):
        t, nu, delta = mp.mpf(t), mp.mpf(nu), mp.mpf(delta)
        if t < 0:
            return 1 - nct_below_series(-t, nu, -delta)
        x = t * t / (t * t + nu)
        lam = delta * delta / 2
        total = mp.mpf(0)
        j = 0
        while True:
            p = mp.exp(-lam + j * mp.log(lam) - mp.loggamma(j + 1)) if lam > 0 else (
                mp.mpf(1) if j == 0 else mp.mpf(0))
            q = (delta * mp.exp(-lam + j * mp.log(lam) - mp.loggamma(j + mp.mpf(3) / 2))
                 / mp.sqrt(2)) if lam > 0 else (delta / mp.sqrt(2) / mp.gamma(mp.mpf(3) / 2)
                                                if j == 0 else mp.mpf(0))
            term = (p * mp.betainc(j + mp.mpf(1) / 2, nu / 2, 0, x, regularized=True)
                    + q * mp.betainc(j + 1, nu / 2, 0, x, regularized=True))
            total += term
            j += 1
            if j > lam + 20 and abs(p) + abs(q) < mp.mpf(10) ** -110:
                break
        return mp.ncdf(-delta) + total / 2


def agree(a, b, what):
    scale = max(abs(a), abs(b))
    if scale != 0 and abs(a - b) > AGREEMENT * scale:
        sys.exit(f"power_oracle.py: the two ways disagree on {what}: {mp.nstr(a, 40)} "
                 f"against {mp.nstr(b, 40)}")


def checked_quantile(q, nu):
    t = t_quantile(q, nu)
    # Back through the quadrature at delta = 0.
    below = nct_tail_integral(t, nu, mp.mpf(0), False)
    agree(below, q, f"P(T <= t_q) = q, q = {mp.nstr(q, 20)}, nu = {nu}")
    if nu == 1:
        agree(t, mp.tan(mp.pi * (q - mp.mpf(1) / 2)), f"t_q, nu = 1, q = {mp.nstr(q, 20)}")
    if nu == 2:
        agree(t, (2 * q - 1) / mp.sqrt(2 * q * (1 - q)), f"t_q, nu = 2, q = {mp.nstr(q, 20)}")
    return t


def tail(t, nu, delta, upper):
    """P(T > t) or P(T <= t), by quadrature, checked by the series."""
    by_integral = nct_tail_integral(t, nu, delta, upper)
    below = nct_below_series(t, nu, delta)
    with mp.workdps(120):
        by_series = 1 - below if upper else below
    agree(by_integral, by_series,
          f"the non-central t at t = {mp.nstr(t, 20)}, nu = {nu}, delta = {mp.nstr(delta, 20)}")
    return by_integral


def oracle(tails, alpha, n, d):
    alpha, d = mp.mpf(alpha), mp.mpf(d)
    nu = mp.mpf(n - 1)
    delta = d * mp.sqrt(mp.mpf(n) / (n + 1))
    v = {"delta": delta}
    if tails == "lower":
        v["t"] = checked_quantile(alpha, nu)
        v["power"] = tail(v["t"], nu, delta, False)
        v["ceiling"] = mp.ncdf(-mp.sqrt(2) * mp.erfinv(1 - 2 * alpha) - d)
    elif tails == "upper":
        v["t"] = checked_quantile(1 - alpha, nu)
        v["power"] = tail(v["t"], nu, delta, True)
        v["ceiling"] = mp.ncdf(-mp.sqrt(2) * mp.erfinv(1 - 2 * alpha) + d)
    else:
        v["t"] = checked_quantile(alpha / 2, nu)
        v["t upper"] = checked_quantile(1 - alpha / 2, nu)
        v["power"] = tail(v["t"], nu, delta, False) + tail(v["t upper"], nu, delta, True)
        z = -mp.sqrt(2) * mp.erfinv(1 - alpha)
        v["ceiling"] = mp.ncdf(z - d) + mp.ncdf(z + d)
    return v


def cpp_double(x):
    """A double literal with 17 significant digits."""
    return mp.nstr(x, 17, min_fixed=-4, max_fixed=6, strip_zeros=False)


def main(argv):
    verbose = "--verbose" in argv
    argv = [a for a in argv if a != "--verbose"]
    if argv:
        if len(argv) % 4 or any(a not in CPP_TAILS for a in argv[::4]):
            sys.exit("usage: power_oracle.py [--verbose] [TAILS ALPHA N D ...], "
                     "TAILS lower, upper or both")
        cases = [(argv[i], float(argv[i + 1]), int(argv[i + 2]), float(argv[i + 3]), "")
                 for i in range(0, len(argv), 4)]
    else:
        cases = DEFAULT_CASES
    print("    // {tails, alpha, n, d, power, ceiling}")
    for tails, alpha, n, d, note in cases:
        v = oracle(tails, alpha, n, d)
        comment = f"{note} ({tails} tail" + ("s" if tails == "both" else "")
        print(f"    // {comment}; tools/power_oracle.py)")
        print(f"    {{{CPP_TAILS[tails]}, {alpha!r}, {n}, {d!r}, {cpp_double(v['power'])}, "
              f"{cpp_double(v['ceiling'])}}},")
        if verbose:
            for name, value in v.items():
                print(f"    //   {name:8} {mp.nstr(value, 30)}")


if __name__ == "__main__":
    main(sys.argv[1:])
