#!/usr/bin/python3
"""Reference values of the largest-root distribution for the command-line
transcripts, computed with mpmath independently of the Arb engine.

For s = 2 and s = 3 roots the distribution function integrates the joint
density of the ordered roots (tests/reference/ordered_density.py, the method
of the reference table's ordered_density rows) up to x; the transcripts ask
at decimal arguments and at theta = lambda / (1 + lambda), which are not
doubles, so their values are computed here at those very numbers rather than
read from the table, whose values are at doubles.  The upper tail of s = 2 is
integrated over x_2 > x directly, on subintervals that grow geometrically
from x (the integrand falls like (1 - t)^n there).  For s = 2 and m = 0 the
integrals are elementary:
    P(theta_1 > x) = (2n + 3) x (1 - x)^(n + 1) + (1 - x)^(2n + 3),
which gives the p-values near 1e-100 and far below the range of doubles
exactly.

Working precision 40 decimal digits; the values are written rounded to the
digits the transcripts print.  Run:
    /usr/bin/python3 tests/cli/reference/largest_root_mpmath.py
It rewrites the reference_* transcripts in tests/cli/transcripts/ (or only
those named as arguments, without the prefix: tiny_pvalue cdf ...).
"""
import os
import sys
from mpmath import mp, mpf, quad, betainc, loggamma, exp, findroot

HERE = os.path.dirname(os.path.abspath(__file__))
TRANSCRIPTS = os.path.join(HERE, "..", "transcripts")
sys.path.insert(0, os.path.join(HERE, "..", "..", "reference"))

import ordered_density  # noqa: E402

mp.dps = 40


def geometric_points(x):
    steps = [x + mpf(10) ** -4 * 2**k for k in range(20)]
    return [x] + [t for t in steps if t < 1] + [1]


def sf_two_roots_m0(n, x):
    n, x = mpf(n), mpf(x)
    return (2 * n + 3) * x * (1 - x) ** (n + 1) + (1 - x) ** (2 * n + 3)


def distribution(s, m, n):
    m, n = mpf(m), mpf(n)
    c = ordered_density.selberg_ordered(s, m, n)
    density = lambda t: ordered_density.inner(s, t, m, n)
    cdf = lambda x: quad(density, [0, x]) / c
    if s == 2:
        return cdf, lambda x: quad(density, geometric_points(x)) / c
    return cdf, lambda x: 1 - cdf(x)


def log_selberg(s, a, b):
    """log of Selberg's integral over [0, 1]^s with gamma = 1/2 (unordered)."""
    g = mpf(1) / 2
    return sum(loggamma(a + j * g) + loggamma(b + j * g) + loggamma(1 + (j + 1) * g)
               - loggamma(a + b + (s + j - 1) * g) - loggamma(1 + g) for j in range(s))


def sf_next_to_one(s, m, n, y):
    """P(theta_1 > 1 - y) for a tiny y by its leading term: the expected number
    of roots above 1 - y, whose one-point density next to 1 is
    s (1 - t)^n S_(s-1)(m + 1, n + 2) / S_s(m + 1, n + 1); the relative error
    is of the order of s (m + n) y."""
    m, n = mpf(m), mpf(n)
    a, b = m + 1, n + 1
    ratio = exp(log_selberg(s - 1, a, b + 1) - log_selberg(s, a, b))
    return s * ratio * y ** (n + 1) / (n + 1)


def critical(s, m, n, alpha, low, high):
    """The root of P(x) = 1 - alpha in [low, high], by the Illinois method."""
    cdf, _ = distribution(s, m, n)
    return findroot(lambda x: cdf(x) - (1 - mpf(alpha)), (mpf(low), mpf(high)),
                    solver="illinois", tol=mpf(10) ** -30)


def critical_one_root(m, n, alpha, low, high):
    """The root of I_x(m + 1, n + 1) = 1 - alpha in [low, high], solved for
    x / low so that the tolerance is relative."""
    scale = mpf(low)
    level = 1 - mpf(alpha)
    y = findroot(lambda y: betainc(mpf(m) + 1, mpf(n) + 1, 0, y * scale, regularized=True) / level - 1,
                 (mpf(1), mpf(high) / scale), solver="illinois", tol=mpf(10) ** -30)
    return y * scale


def significant(x, digits):
    """x to `digits` significant digits as C's %#.Dg prints it."""
    if x == 0:
        return "0." + "0" * (digits - 1)
    exponent = int(mp.floor(mp.log10(abs(x))))
    mantissa = int(mp.nint(x / mpf(10) ** (exponent - digits + 1)))
    if mantissa >= 10**digits:
        exponent += 1
        mantissa = int(mp.nint(x / mpf(10) ** (exponent - digits + 1)))
    text = str(mantissa)
    if -4 <= exponent < digits:
        if exponent >= 0:
            return text[: exponent + 1] + "." + text[exponent + 1 :]
        return "0." + "0" * (-exponent - 1) + text
    return text[0] + "." + text[1:] + "e%+03d" % exponent


def write(name, arguments, lines):
    base = os.path.join(TRANSCRIPTS, name)
    with open(base + ".args", "w") as f:
        f.write("\n".join(arguments) + "\n")
    open(base + ".in", "w").close()
    with open(base + ".out", "w") as f:
        f.write("".join(line + "\n" for line in lines))
    with open(base + ".status", "w") as f:
        f.write("0\n")


def cases(digits):
    d = ["--digits", str(digits)]
    # One-way MANOVA, p = 3, 4 groups of 10: lambda = 0.5033 from statsmodels.
    yield "statsmodels_lambda", ["pvalue", "--design", "3,3,36", "--lambda", "0.5033"] + d, lambda: [
        distribution(3, -0.5, 16)[1](mpf("0.5033") / (1 + mpf("0.5033")))]
    # Half-integer n (e = 37), n = 0 (3,3,4) and n = -0.5 (2,2,2).
    yield "half_integer_n", ["critical", "--s", "3", "--m", "-0.5", "--n", "16.5", "0.05"] + d, lambda: [
        critical(3, -0.5, 16.5, "0.05", "0.30", "0.31")]
    yield "design_n_zero", ["critical", "--design", "3,3,4", "0.05"] + d, lambda: [
        critical(3, -0.5, 0, "0.05", "0.98", "0.99")]
    yield "design_n_minus_half", ["critical", "--design", "2,2,2", "0.05", "0.01"] + d, lambda: [
        critical(2, -0.5, -0.5, "0.05", "0.998", "0.9995"),
        critical(2, -0.5, -0.5, "0.01", "0.9999", "0.99995")]
    # Canonical correlation of 2 and 3 variables on 30 observations: s = 2, m = 0, n = 11.5.
    yield "cca", ["critical", "--cca", "2,3,30", "0.05"] + d, lambda: [
        critical(2, 0, 11.5, "0.05", "0.33", "0.35")]
    # A p-value near 1e-100, by the closed form, and by the quadrature of the upper tail.
    yield "tiny_pvalue", ["pvalue", "--s", "2", "--m", "0", "--n", "1000", "0.21", "0.1"] + d, lambda: [
        sf_two_roots_m0(1000, "0.21"), distribution(2, 0, 1000)[1](mpf("0.1"))]
    # p-values beyond the range of doubles (from the logarithm of the tail).
    yield "far_tail_pvalue", ["pvalue", "--s", "2", "--m", "0", "--n", "1000", "0.6", "0.999"] + d, lambda: [
        sf_two_roots_m0(1000, x) for x in ("0.6", "0.999")]
    # A level next to 1: one root, P(x) = I_x(1/2, 4) = 1 - alpha = 1e-10.
    yield "critical_alpha_next_to_one", ["critical", "--s", "1", "--m", "-0.5", "--n", "3",
                                         "0.9999999999"] + d, lambda: [
        critical_one_root(-0.5, 3, "0.9999999999", "1e-21", "3e-21")]
    # The distribution function, s = 2, m = 0, n = 1 (5x^3 - 5x^4 + x^5).
    yield "cdf", ["cdf", "--s", "2", "--m", "0", "--n", "1", "0.3", "0.9"] + d, lambda: [
        distribution(2, 0, 1)[0](mpf(x)) for x in ("0.3", "0.9")]


def twelve_digit_cases():
    # One root, m = 0: P(theta_1 > x) = (1 - x)^(n + 1), here 2^-1001, whose
    # double enclosure fixes 12 digits where that of its logarithm does not.
    yield "one_root_pvalue_e302", ["pvalue", "--s", "1", "--m", "0", "--n", "1000", "0.5",
                                   "--digits", "12"], lambda: [(1 - mpf("0.5")) ** 1001]


def decimal_argument_cases():
    # The decimal argument itself, not the doubles around it: one root,
    # P(x) = I_x(31, 14.95) at x = 0.08204953, whose 15 digits the doubles on
    # either side of x do not share.
    yield "one_root_cdf_at_decimal", ["cdf", "--s", "1", "--m", "30", "--n", "13.95",
                                      "--digits", "15", "0.08204953"], lambda: [
        betainc(31, mpf("13.95") + 1, 0, mpf("0.08204953"), regularized=True)]


def lambda_next_to_one_cases():
    # theta = lambda / (1 + lambda) within 1.1 ulps of 1, where the doubles
    # around it reach 1: 1 - theta = 1 / (1 + lambda), by the leading term.
    lam = mpf("4.5036e15")
    yield "pvalue_lambda_next_to_one", ["pvalue", "--s", "43", "--m", "16.5", "--n", "3.7",
                                        "--lambda", "4.5036e+15"], lambda: [
        sf_next_to_one(43, "16.5", "3.7", 1 / (1 + lam))]


def main(names):
    for digits, generated in ((10, cases(10)), (12, twelve_digit_cases()),
                              (15, decimal_argument_cases()), (6, lambda_next_to_one_cases())):
        for name, arguments, values in generated:
            if names and name not in names:
                continue
            write("reference_" + name, arguments, [significant(v, digits) for v in values()])


if __name__ == "__main__":
    main(sys.argv[1:])
