"""Largest-root values by direct integration of the ordered roots' density.

Independent of gcrcrit and of the Pfaffian: the distribution function is integrated directly from
the joint density of the ordered roots 0 < x_1 < ... < x_s < 1,
    prod x_i^m (1 - x_i)^n prod_(i<j) (x_j - x_i),
with the innermost integral as incomplete beta functions and the others by
mpmath's tanh-sinh quadrature, at 45 significant digits and again at 65, kept
only when the two agree to 33 digits.  The upper tail is integrated over its
own region, so it keeps its digits however small it is.  The normalising
constant is checked against Selberg's integral.  Each point x is taken as the
double nearest its decimal, the argument the tests pass.
"""

import mpmath as mp

METHOD = "ordered_density"
DIGITS = (45, 65)
AGREED_DIGITS = 33


def weight(t, m, n):
    return t**m * (1 - t) ** n


def beta_integral(t, a, n):
    """int_0^t u^(a-1) (1 - u)^n du."""
    return mp.betainc(a, n + 1, 0, t)


def inner(s, t, m, n):
    """The joint density of the largest root at t, the others integrated out."""
    if s == 1:
        return weight(t, m, n)
    if s == 2:
        # int_0^t w(u) (t - u) du
        return weight(t, m, n) * (t * beta_integral(t, m + 1, n) - beta_integral(t, m + 2, n))
    if s == 3:
        # int_0^t3 w(t2) (t3 - t2) int_0^t2 w(u) (t2 - u) (t3 - u) du dt2
        def middle(t2):
            lowest = (t2 * t * beta_integral(t2, m + 1, n)
                      - (t2 + t) * beta_integral(t2, m + 2, n)
                      + beta_integral(t2, m + 3, n))
            return weight(t2, m, n) * (t - t2) * lowest

        return weight(t, m, n) * mp.quad(middle, [0, t])
    raise ValueError("s above 3")


def selberg_ordered(s, m, n):
    """Selberg's integral with gamma = 1/2, over the ordered roots."""
    a, b, g = m + 1, n + 1, mp.mpf(1) / 2
    total = mp.mpf(1)
    for j in range(s):
        total *= (mp.gamma(a + j * g) * mp.gamma(b + j * g) * mp.gamma(1 + (j + 1) * g)
                  / (mp.gamma(a + b + (s + j - 1) * g) * mp.gamma(1 + g)))
    return total / mp.factorial(s)


def integral(s, m, n, a, b, scale):
    """int_a^b of the density of the largest root, times the normalising
    constant.  mpmath's quadrature stops at an absolute error of its epsilon, so
    the integrand is divided by a scale of the size of the integral."""
    return mp.quad(lambda t: inner(s, t, m, n) / scale, [a, b]) * scale


def normaliser(s, m, n):
    closed = selberg_ordered(s, m, n)
    integrated = integral(s, m, n, 0, 1, closed)
    assert abs(integrated / closed - 1) < mp.mpf(10) ** -(mp.mp.dps - 10), (s, m, n)
    return closed


def values(s, m, n, x):
    z = normaliser(s, m, n)
    density = inner(s, x, m, n)
    sf = integral(s, m, n, x, 1, density) / z
    # The distribution function is the complement where that loses nothing.
    cdf = 1 - sf if sf < 0.5 else integral(s, m, n, 0, x, density) / z
    log_cdf = mp.log1p(-sf) if sf < 0.5 else mp.log(cdf)
    return [("p", True, False, cdf), ("p", False, False, sf), ("p", True, True, log_cdf),
            ("p", False, True, mp.log(sf)), ("d", None, False, density / z),
            ("d", None, True, mp.log(density / z))]


def upper_quantile(s, m, n, alpha, start):
    z = normaliser(s, m, n)
    return mp.findroot(lambda x: integral(s, m, n, x, 1, inner(s, x, m, n)) / z - alpha, start)


# (s, m, n, x): shapes small and large, tails near and below 1e-300, the iris test.
POINTS = [
    (1, 0, 1, "0.3"),
    (1, 2.5, 40, "0.6"),
    (2, 0, 1, "0.89429"),
    (2, 10, 1, "0.98217"),
    (2, -0.5, 5.5, "0.25"),
    (2, 0, 1000, "0.5"),
    (2, 0, 3000, "0.5"),  # the upper tail below the smallest double, its logarithm not
    # theta of iris, lambda / (1 + lambda) for summary.manova's Roy statistic
    (2, 0.5, 71, "0.96987219411001024"),
    (3, 1, 10, "0.61646"),
]
QUANTILES = [(1, 0, 1, "0.05", "0.8"), (2, 0, 1, "0.05", "0.89"), (2, 10, 1, "0.05", "0.98")]


def agreed(compute):
    """compute() at both working precisions, checked to agree to AGREED_DIGITS."""
    results = []
    for digits in DIGITS:
        with mp.workdps(digits):
            results.append(compute())
    for (question, lower_tail, log, low), (_, _, _, high) in zip(*results):
        if abs(low - high) > mp.mpf(10) ** -AGREED_DIGITS * abs(high):
            raise RuntimeError(f"precision not reached: {low} against {high}")
        yield question, lower_tail, log, high


def rows():
    """(question, lower_tail, log, s, m, n, argument, value) rows: the six
    questions at POINTS, the upper quantiles of QUANTILES."""
    table = []
    for s, m, n, x in POINTS:
        point = (mp.mpf(m), mp.mpf(n), mp.mpf(float(x)))
        for question, lower_tail, log, value in agreed(lambda: values(s, *point)):
            table.append((question, lower_tail, log, s, m, n, float(x), value))
    for s, m, n, alpha, start in QUANTILES:
        level = float(alpha)
        quantile = lambda: [("q", False, False, upper_quantile(s, mp.mpf(m), mp.mpf(n),
                                                                   mp.mpf(level), mp.mpf(start)))]
        for question, lower_tail, log, value in agreed(quantile):
            table.append((question, lower_tail, log, s, m, n, level, value))
    return table
