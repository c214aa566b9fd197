"""Largest-root values by de Bruijn's Pfaffian with entries by quadrature.

Method, independent of the library's (Chiani's recursion in Arb): de Bruijn's
(1955) identity writes P(theta_1 <= x) as the Pfaffian Pf A(x) over Pf A(1) of
the skew matrix
    a_ij(x) = int_0^x int_0^x sgn(v - u) psi_i(u) psi_j(v) du dv
            = 2 int_0^x psi_j(v) B_i(v) dv - B_i(x) B_j(x),
    psi_i(u) = u^(m+i-1) (1-u)^n,  B_i(v) = int_0^v psi_i,  i, j = 1..s,
bordered for odd s by a_i,s+1 = B_i(x).  Since the probability is positive it
is sqrt(det A(x) / det A(1)): no Pfaffian is needed.  Each a_ij is one
tanh-sinh quadrature of psi_j times an incomplete beta function, or, for
whole m and n, where psi_i is a polynomial, an exact finite sum.  For s = 1
the value is the regularised incomplete beta I_x(m+1, n+1) and for s = 2,
m = 0, n = 1 the polynomial 5x^3 - 5x^4 + x^5; both closed forms are used
instead of the quadrature and checked against it.  Quantiles are found with
mpmath.findroot on the same function.

Precision: every value is computed at 60 significant digits (mp.dps; 200 for
the far tail of the iris point) and again at 30 digits more, and kept only
when the two agree to 35 digits (at twice the digits while they do not).
"""

import mpmath as mp

METHOD = "pfaffian_quadrature"
AGREED_DIGITS = 35

# (s, m, n, x) points for cdf and sf; (s, m, n, alpha) for isf and ppf(1 - alpha).
POINTS = [
    (1, 2.5, 7.0, 0.2),
    (1, -0.5, 40.5, 0.01),
    (2, 0.0, 1.0, 0.5),
    (2, 0.0, 1.0, 0.95),
    (2, 1.5, 10.5, 0.3),
    (5, 0.5, 5.5, 0.5),
    (5, 0.5, 5.5, 0.95),
    (5, 0.0, 2.5, 0.1),
    (20, 10.0, 2.0, 0.99),
    (20, 0.0, 30.5, 0.5),
    # Species in the iris data (p = 4, q = 2, e = 147): theta of statsmodels'
    # "Roy's greatest root" lambda = 32.191929198278515.
    (2, 0.5, 71.0, 32.191929198278515 / (1 + 32.191929198278515)),
]
# Points whose upper tail is so small that 1 - cdf needs more digits.
TAIL_DIGITS = {(2, 0.5, 71.0, 32.191929198278515 / (1 + 32.191929198278515)): 200}
LEVELS = [
    (1, 2.5, 7.0, 0.05),
    (2, 0.0, 1.0, 0.05),
    (3, -0.5, 16.0, 0.05),
    (5, 0.5, 5.5, 0.01),
    (20, 10.0, 2.0, 0.05),
]


def quadrature_entries(s, m, n, x):
    """a_ij for i < j and the lower incomplete betas B_i(x), by quadrature."""

    def lower_beta(i, v):
        return mp.betainc(m + i, n + 1, 0, v)

    def psi(j, v):
        return v ** (m + j - 1) * (1 - v) ** n

    betas = [lower_beta(i, x) for i in range(1, s + 1)]
    entries = {}
    for i in range(1, s + 1):
        for j in range(i + 1, s + 1):
            inner = mp.quad(lambda v: psi(j, v) * lower_beta(i, v), [0, x])
            entries[i, j] = 2 * inner - betas[i - 1] * betas[j - 1]
    return entries, betas


def polynomial_entries(s, m, n, x):
    """The same for whole m and n, where psi_i is a polynomial: exact sums.

    psi_i(u) = sum_k c_k u^(m+i-1+k) with c_k = (-1)^k C(n, k), so
    B_i(x) = sum_k c_k x^(m+i+k) / (m+i+k) and
    int_0^x psi_j B_i = sum_(k,l) c_k c_l x^(2m+i+j+k+l) / ((m+i+l) (2m+i+j+k+l)).
    The alternating sums cancel near x = 1, hence the extra digits.
    """
    with mp.extradps(_SUM_GUARD_DIGITS):
        return _polynomial_entries(s, int(m), int(n), x)


_SUM_GUARD_DIGITS = 60


def _polynomial_entries(s, m, n, x):
    c = [(-1) ** k * mp.binomial(n, k) for k in range(n + 1)]
    betas = [mp.fsum(c[k] * x ** (m + i + k) / (m + i + k) for k in range(n + 1))
             for i in range(1, s + 1)]
    entries = {}
    for i in range(1, s + 1):
        for j in range(i + 1, s + 1):
            inner = mp.fsum(c[k] * c[l] * x ** (2 * m + i + j + k + l)
                            / ((m + i + l) * (2 * m + i + j + k + l))
                            for k in range(n + 1) for l in range(n + 1))
            entries[i, j] = 2 * inner - betas[i - 1] * betas[j - 1]
    return entries, betas


def skew_matrix(s, m, n, x):
    whole = m == int(m) and n == int(n) and m >= 0 and n >= 0
    entries, betas = (polynomial_entries if whole else quadrature_entries)(s, m, n, x)
    size = s + (s % 2)
    matrix = mp.zeros(size, size)
    for (i, j), entry in entries.items():
        matrix[i - 1, j - 1], matrix[j - 1, i - 1] = entry, -entry
    if s % 2:
        for i in range(1, s + 1):
            matrix[i - 1, s], matrix[s, i - 1] = betas[i - 1], -betas[i - 1]
    return matrix


def pfaffian_cdf(s, m, n, x):
    return mp.sqrt(mp.det(skew_matrix(s, m, n, x)) / mp.det(skew_matrix(s, m, n, mp.mpf(1))))


def closed_form_cdf(s, m, n, x):
    if s == 1:
        return mp.betainc(m + 1, n + 1, 0, x, regularized=True)
    if (s, m, n) == (2, 0, 1):
        return 5 * x**3 - 5 * x**4 + x**5
    return None


def cdf(s, m, n, x):
    m, n, x = mp.mpf(m), mp.mpf(n), mp.mpf(x)
    closed = closed_form_cdf(s, m, n, x)
    if closed is None:
        return pfaffian_cdf(s, m, n, x)
    quadrature = pfaffian_cdf(s, m, n, x)
    if abs(closed - quadrature) > mp.mpf(10) ** (-mp.mp.dps // 2) * closed:
        raise RuntimeError(f"closed form and quadrature disagree at {s} {m} {n} {x}")
    return closed


def upper_quantile(s, m, n, alpha):
    """x with P(theta_1 > x) = alpha: bisection at 40 digits to a bracket of
    2^-16, then the secant method at the working precision."""
    alpha, low, high = mp.mpf(alpha), mp.mpf(0), mp.mpf(1)
    with mp.workdps(40):
        for _ in range(16):
            middle = (low + high) / 2
            low, high = (middle, high) if 1 - cdf(s, m, n, middle) > alpha else (low, middle)
    tolerance = mp.mpf(10) ** (5 - mp.mp.dps)
    return mp.findroot(lambda x: 1 - cdf(s, m, n, x) - alpha, (low, high), tol=tolerance)


def agreed(compute, digits):
    """compute() at `digits` and at 30 digits more, checked to agree to
    AGREED_DIGITS digits; at twice the digits while they do not (the
    determinant of many roots cancels more)."""
    for _ in range(3):
        values = []
        for precision in (digits, digits + 30):
            mp.mp.dps = precision
            values.append(compute())
        if all(abs(low - high) <= mp.mpf(10) ** -AGREED_DIGITS * abs(high)
               for low, high in zip(*values)):
            return values[1]
        digits *= 2
    raise RuntimeError(f"precision not reached: {values[0]} against {values[1]}")


def tails(s, m, n, x):
    """Both tails and their logarithms, each logarithm from the smaller tail."""
    p = cdf(s, m, n, x)
    q = 1 - p
    log_p = mp.log(p) if p < q else mp.log1p(-q)
    log_q = mp.log(q) if q < p else mp.log1p(-p)
    return p, q, log_p, log_q


def rows():
    """(question, lower_tail, log, s, m, n, argument, value) rows: both tails
    and their logarithms at POINTS, the upper quantiles of LEVELS."""
    table = []
    for s, m, n, x in POINTS:
        digits = TAIL_DIGITS.get((s, m, n, x), 60)
        p, q, log_p, log_q = agreed(lambda: tails(s, m, n, x), digits)
        table += [("p", True, False, s, m, n, x, p), ("p", False, False, s, m, n, x, q),
                  ("p", True, True, s, m, n, x, log_p), ("p", False, True, s, m, n, x, log_q)]
    for s, m, n, alpha in LEVELS:
        (critical,) = agreed(lambda: (upper_quantile(s, m, n, alpha),), 60)
        table.append(("q", False, False, s, m, n, alpha, critical))
    return table
