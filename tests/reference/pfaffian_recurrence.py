"""Largest-root values by de Bruijn's Pfaffian with entries from recurrences.

For s roots with parameters m, n at points x: P(theta_1 <= x), P(theta_1 > x),
the density and the logarithms of all three.  m, n and x are doubles; each
value is confirmed to agree to 50 significant digits with a second
computation at 40 more decimal digits of working precision.

Method (independent of the C++ engine: series summed here, mpmath's
log-gamma, its LU determinant, its numerical differentiation):
  f_i(t) = t^(m+i) (1-t)^n, F_i(t) = integral_0^t f_i, b_i = F_i(x),
  w_ij = integral_0^x F_i(t) f_j(t) dt by integration by parts with
  h_j(t) = t^(m+j+1) (1-t)^(n+1):
    w_ii = b_i^2 / 2,
    w_i,j+1 = ((m+j+1) w_ij - b_i h_j(x) + B_x(2m+i+j+2, 2n+2)) / (m+n+j+2),
  a_ij = 2 w_ij - b_i b_j (j > i), skew, bordered by the b_i for odd s;
  P(x) = (s! / S) sqrt(det A), with Selberg's integral
  S = prod_(j<s) G(m+1+j/2) G(n+1+j/2) G(1+(j+1)/2) / (G(m+n+2+(s+j-1)/2) G(3/2));
  sf = 1 - P at a working precision that resolves it; pdf = mpmath.diff(P).
Checks before writing: s = 1 against mpmath's regularized incomplete beta
I_x(m+1, n+1); s = 2, m = 0, n = 1 against 5x^3 - 5x^4 + x^5 and its
derivative; s = 2 against a quadrature of the ordered density.

The points: for each parameter set, x near the levels cdf = 1e-30 and 0.05
and sf = 0.5, 0.05, 1e-20, 1e-100, 1e-300 and 1e-400, found by the same
functions at lower precision (the points only need to be doubles; the values
are computed at them exactly).

Some 15 minutes on 4 processes.
"""

import multiprocessing

from mpmath import mp, mpf

VERIFIED_DIGITS = 50
EXTRA_DIGITS = 40
METHOD = "pfaffian_recurrence"

PARAMETERS = [
    (1, -0.5, -0.5), (1, 0.0, 0.5), (1, 2.25, 3.7), (1, 0.0, 1e6),
    (2, 0.0, 1.0), (2, -0.5, 0.0), (2, 0.5, -0.5), (2, 7.5, 25.0),
    (3, 0.0, 0.0), (3, -0.5, 0.5), (3, 1.3, 12.8),
    (5, 0.5, 5.5), (5, -0.5, 1e6), (5, 10.0, 0.0),
    (10, 2.5, 40.5), (10, -0.5, -0.5), (10, 0.0, 1e6),
    (20, 0.5, 20.5), (20, 5.0, 100.0),
    (30, 0.0, 50.0),
    (50, 1.5, 60.5),
]
LOWER_LEVELS = ["1e-30", "0.05"]
UPPER_LEVELS = ["0.5", "0.05", "1e-20", "1e-100", "1e-300", "1e-400"]


def positive_series(a, b, z):
    """sum_k (a)_k / (b)_k z^k for 0 <= z < 1, whose terms are positive and, once
    the ratio of consecutive terms is below 1, fall geometrically."""
    total, term, k = mpf(0), mpf(1), 0
    eps = mpf(2) ** -(mp.prec + 10)
    while True:
        total += term
        ratio = z * (a + k) / (b + k)
        term *= ratio
        k += 1
        if ratio < 1 and term <= eps * total * (1 - ratio):
            return total


def incomplete_beta(a, b, x):
    """B_x(a, b) by the series of DLMF 8.17.8 on the side where it is short:
    x^a (1-x)^b / a * sum (a+b)_k / (a+1)_k x^k, or B(a, b) minus the same
    series for B_(1-x)(b, a).  (mpmath's betainc sums an alternating series,
    which does not converge for b in the millions beyond the bulk.)"""
    weight = x ** a * (1 - x) ** b
    direct = max(x * (a + b) / (1 - x) - a, 0) - mp.log(mp.eps) / -mp.log(x)
    complement = max(((1 - x) * (a + b) - b) / x, 0) - mp.log(mp.eps) / -mp.log1p(-x)
    if direct <= complement:
        return weight / a * positive_series(a + b, a + 1, x)
    return mp.beta(a, b) - weight / b * positive_series(a + b, b + 1, 1 - x)


def log_constant(s, m, n):
    total = mp.log(mp.factorial(s))
    for j in range(s):
        half = mpf(j) / 2
        total -= (mp.loggamma(m + 1 + half) + mp.loggamma(n + 1 + half) +
                  mp.loggamma(1 + (mpf(j) + 1) / 2) -
                  mp.loggamma(m + n + 2 + (mpf(s) + j - 1) / 2) - mp.loggamma(mpf(3) / 2))
    return total


def cdf(s, m, n, x):
    """P(theta_1 <= x) at the current working precision; m, n, x mpf."""
    if x <= 0:
        return mpf(0)
    if x >= 1:
        return mpf(1)
    b = [incomplete_beta(m + i + 1, n + 1, x) for i in range(s)]
    c = [incomplete_beta(2 * m + k + 2, 2 * n + 2, x) for k in range(2 * s - 1)]
    order = s + s % 2
    a = mp.zeros(order, order)
    for i in range(s):
        w = b[i] ** 2 / 2
        for j in range(i, s - 1):
            h = x ** (m + j + 1) * (1 - x) ** (n + 1)
            w = ((m + j + 1) * w - b[i] * h + c[i + j]) / (m + n + j + 2)
            a[i, j + 1] = 2 * w - b[i] * b[j + 1]
            a[j + 1, i] = -a[i, j + 1]
        if s % 2 == 1:
            a[i, s] = b[i]
            a[s, i] = -b[i]
    determinant = mp.det(a)
    if determinant <= 0:
        return mpf(0)
    return mp.exp(log_constant(s, m, n)) * mp.sqrt(determinant)


def quantities(s, m, n, x, dps):
    with mp.workdps(dps):
        p = cdf(s, m, n, x)
        density = mp.diff(lambda t: cdf(s, m, n, t), x)
        q = 1 - p
        # Each logarithm from the smaller tail, which carries the relative digits.
        log_p = mp.log(p) if p < q else mp.log1p(-q)
        log_q = mp.log(q) if q < p else mp.log1p(-p)
        return p, q, density, log_p, log_q, mp.log(density)


def agree(first, second):
    return all(abs(u - v) <= mpf(10) ** -VERIFIED_DIGITS * abs(v) for u, v in zip(first, second))


def point_rows(s, m, n, x, values):
    """The six questions answered at one point, as (question, lower_tail,
    log, s, m, n, x, value) rows."""
    p, q, d, log_p, log_q, log_d = values
    return [("p", True, False, s, m, n, x, p), ("p", False, False, s, m, n, x, q),
            ("d", None, False, s, m, n, x, d), ("p", True, True, s, m, n, x, log_p),
            ("p", False, True, s, m, n, x, log_q), ("d", None, True, s, m, n, x, log_d)]


def starting_digits(s, tail_digits):
    # The determinant loses some 5 digits a root in the lower tail, fewer above.
    return VERIFIED_DIGITS + 10 + 5 * s + tail_digits


def verified(s, m, n, x, tail_digits):
    dps = starting_digits(s, tail_digits)
    for _ in range(6):
        first = quantities(s, m, n, x, dps)
        second = quantities(s, m, n, x, dps + EXTRA_DIGITS)
        if agree(first, second):
            return second
        dps *= 2
    raise RuntimeError("no agreement at s=%d m=%r n=%r x=%r" % (s, m, n, x))


def point_of_level(s, m, n, level, upper):
    """A double x with sf (upper) or cdf near the level: Illinois iteration on
    the log of the tail against logit x, at a precision that resolves it."""
    target = mp.log(mpf(level))
    tail_digits = int(-mp.log10(mpf(level))) + 1

    def gap(t):
        x = 1 / (1 + mp.exp(-t))
        with mp.workdps(starting_digits(s, tail_digits) + 10):
            p = cdf(s, m, n, x)
            value = 1 - p if upper else p
            if value <= 0:
                return mpf(-10) ** 9
            return mp.log(value) - target

    with mp.workdps(30):
        # Start near the bulk, which lies near 1 / n for huge n.
        start = (m + 1 + s) / (m + n + 2 + s)
        a = mp.log(start / (1 - start))
        fa = gap(a)
        step = mpf(2) if (fa > 0) == upper else mpf(-2)
        b, fb = a + step, gap(a + step)
        while (fa > 0) == (fb > 0):
            step *= 2
            a, fa = b, fb
            b, fb = a + step, gap(a + step)
        side = 0
        for _ in range(60):
            c = (a * fb - b * fa) / (fb - fa)
            fc = gap(c)
            if abs(fc) < mpf("1e-3") or abs(b - a) < mpf("1e-12"):
                break
            if (fc > 0) == (fb > 0):
                b, fb = c, fc
                if side == -1:
                    fa /= 2
                side = -1
            else:
                a, fa = c, fc
                if side == 1:
                    fb /= 2
                side = 1
        return float(1 / (1 + mp.exp(-c)))


def self_checks():
    with mp.workdps(60):
        for x in [mpf("0.1"), mpf("0.6"), mpf("0.95")]:
            p, _, d, *_ = quantities(2, mpf(0), mpf(1), x, 80)
            assert abs(p - (5 * x**3 - 5 * x**4 + x**5)) < mpf(10) ** -55
            assert abs(d - (15 * x**2 - 20 * x**3 + 5 * x**4)) < mpf(10) ** -50
            for m, n in [(mpf("-0.5"), mpf("-0.5")), (mpf("2.25"), mpf("3.7"))]:
                p, *_ = quantities(1, m, n, x, 80)
                assert abs(p - mp.betainc(m + 1, n + 1, 0, x, regularized=True)) < mpf(10) ** -55
    with mp.workdps(25):
        m, n, x = mpf("0.5"), mpf("2.5"), mpf("0.4")
        density = lambda t: t**m * (1 - t) ** n
        inner = lambda u: mp.quad(lambda t: density(t) * (u - t), [0, u])
        ordered = mp.quad(lambda u: density(u) * inner(u), [0, x])
        p = mp.exp(log_constant(2, m, n)) * ordered
        assert abs(p - cdf(2, m, n, x)) < mpf(10) ** -20, (p, cdf(2, m, n, x))


def rows_for(parameters):
    s, m, n = parameters
    mm, nn = mpf(m), mpf(n)
    rows, points = [], []
    levels = [(level, False) for level in LOWER_LEVELS] + [(level, True) for level in UPPER_LEVELS]
    for level, upper in levels:
        x = point_of_level(s, mm, nn, level, upper)
        # Next to 1 the doubles are too coarse for the far levels: their
        # points repeat.
        if not 0.0 < x < 1.0 or x in points:
            continue
        points.append(x)
        tail_digits = int(-mp.log10(mpf(level))) + 1 if upper else 0
        rows += point_rows(s, m, n, x, verified(s, mm, nn, mpf(x), tail_digits))
    return rows


def rows():
    """Every row, parameter set by parameter set, on 4 processes."""
    self_checks()
    with multiprocessing.Pool(4) as pool:
        results = pool.map(rows_for, PARAMETERS, chunksize=1)
    return [row for rows_of_set in results for row in rows_of_set]
