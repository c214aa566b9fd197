#!/usr/bin/python3
"""Reference values for the double-double evaluator's enclosures, computed with mpmath.

Writes one line per point: s m n x P dP, with m and n as Python reprs of
doubles, x as a C99 hexadecimal double, and P(largest root <= x) and its
density rounded to 40 significant digits, each confirmed to agree to 45
digits with a second computation at 60 more decimal digits (the working
precision starts at 300 digits and doubles until they agree).

Method (independent of the C++ engine: mpmath's hypergeometric series and
log-gamma, a Pfaffian expanded along its first row, no elimination):
  f_i(t) = t^(m+i) (1-t)^n, b_i = B_x(m+i+1, n+1) = integral_0^x f_i,
  B_x(a, b) = x^a (1-x)^b / a 2F1(a+b, 1; a+1; x) for x <= 1/2 and
  B(a, b) - x^a (1-x)^b / b 2F1(a+b, 1; b+1; 1-x) above;
  c_k = B_x(2m+2+k, 2n+2);
  u_j = integral_0^x f_i(t) B_t(m+j+2, n+1) dt from u_(i-1) = b_i^2 / 2 by
  B_t(a+1, b) = (a B_t(a, b) - t^a (1-t)^b) / (a+b):
    u_j = ((m+j+1) u_(j-1) - c_(i+j)) / (m+n+j+2);
  de Bruijn's skew matrix a_i,j+1 = b_i b_(j+1) - 2 u_j, bordered by the b_i
  for odd s; P = s! Pf(A) / S with Selberg's integral
  S = prod_(j<s) G(m+1+j/2) G(n+1+j/2) G(1+(j+1)/2) / (G(m+n+2+(s+j-1)/2) G(3/2)).
  The density from the derivatives b_i' = f_i, u_j' = f_i b_(j+1), so that
  a_ij' = b_i f_j - f_i b_j (and f_i on the border), through the Pfaffian's
  linearity in each entry: Pf' = sum_(i<j) (-1)^(i+j+1) Pf(A without i, j) a_ij'.
Check before writing: s = 2 and 3 against a quadrature of the ordered density
at 20 digits.

The points: the ends of the evaluator's range (x = 2^-40, 1 - 2^-40), the
doubles next to 1/2 where it changes basis, and points inside, for s = 1, 3,
5, 10 with shapes next to -1, small and up to 2^29; in each such class the
point whose series ran longest.

Usage: /usr/bin/python3 make_fast_path_reference.py > fast_path_reference.txt
(about a minute).
"""

import multiprocessing
import sys

from mpmath import beta, exp, factorial, hyper, log, loggamma, mp, mpf, quad

DIGITS = 40
VERIFIED_DIGITS = 45

POINTS = [
    (1, -0.9990234375, -0.9990234375, float.fromhex('0x1.0000000000000p-40')),
    (1, -0.9990234375, 10000.0, float.fromhex('0x1.0000000000000p-40')),
    (1, -0.9990234375, 536870912.0, float.fromhex('0x1.0000000000000p-40')),
    (1, 0.0, -0.9990234375, float.fromhex('0x1.0000000000000p-40')),
    (1, 0.0, 10000.0, float.fromhex('0x1.0000000000000p-40')),
    (1, 0.0, 536870912.0, float.fromhex('0x1.0000000000000p-40')),
    (1, 100000.0, -0.9990234375, float.fromhex('0x1.0000000000000p-40')),
    (1, 100000.0, 0.0, float.fromhex('0x1.0000000000000p-40')),
    (1, 100000.0, 536870912.0, float.fromhex('0x1.0000000000000p-40')),
    (1, -0.9990234375, -0.9990234375, float.fromhex('0x1.fffffffffe000p-1')),
    (1, -0.9990234375, 0.0, float.fromhex('0x1.fffffffffe000p-1')),
    (1, 10000.0, -0.9990234375, float.fromhex('0x1.fffffffffe000p-1')),
    (1, 10000.0, 0.0, float.fromhex('0x1.fffffffffe000p-1')),
    (1, 536870912.0, -0.9990234375, float.fromhex('0x1.fffffffffc000p-1')),
    (1, 536870912.0, 0.0, float.fromhex('0x1.fffffffffc000p-1')),
    (1, -0.9990234375, -0.5, float.fromhex('0x1.0000000000000p-1')),
    (1, -0.9990234375, 10.0, float.fromhex('0x1.ffffffffffffep-2')),
    (1, 3.0, -0.9990234375, float.fromhex('0x1.0000000000001p-1')),
    (1, 10000.0, 10000.0, float.fromhex('0x1.ffffffffffffep-2')),
    (1, 100000.0, -0.5, float.fromhex('0x1.0000000000000p-1')),
    (1, 100000.0, 10000.0, float.fromhex('0x1.ffffffffffffep-2')),
    (1, 536870912.0, 100000.0, float.fromhex('0x1.ffffffffffffep-2')),
    (1, -0.5, -0.5, float.fromhex('0x1.0000000000000p-2')),
    (1, -0.9990234375, 999.5, float.fromhex('0x1.0000000000000p-2')),
    (1, -0.9990234375, 100000.0, float.fromhex('0x1.0624dd2f1a9fcp-10')),
    (1, 100.0, -0.9990234375, float.fromhex('0x1.8000000000000p-1')),
    (1, 0.0, 999.5, float.fromhex('0x1.0000000000000p-2')),
    (1, 100.0, 536870912.0, float.fromhex('0x1.0c6f7a0b5ed8dp-20')),
    (1, 100000.0, -0.9990234375, float.fromhex('0x1.0000000000000p-2')),
    (1, 100000.0, 999.5, float.fromhex('0x1.fae147ae147aep-1')),
    (1, 100000.0, 100000.0, float.fromhex('0x1.0000000000000p-2')),
    (3, -0.9990234375, -0.9990234375, float.fromhex('0x1.0000000000000p-40')),
    (3, -0.9990234375, 10000.0, float.fromhex('0x1.0000000000000p-40')),
    (3, -0.9990234375, 536870912.0, float.fromhex('0x1.0000000000000p-40')),
    (3, 0.0, -0.9990234375, float.fromhex('0x1.0000000000000p-40')),
    (3, 0.0, 999.5, float.fromhex('0x1.0000000000000p-40')),
    (3, 0.0, 536870912.0, float.fromhex('0x1.0000000000000p-40')),
    (3, -0.9990234375, -0.9990234375, float.fromhex('0x1.fffffffffe000p-1')),
    (3, -0.9990234375, 0.0, float.fromhex('0x1.fffffffffe000p-1')),
    (3, 10000.0, -0.9990234375, float.fromhex('0x1.fffffffffe000p-1')),
    (3, 10000.0, 0.0, float.fromhex('0x1.fffffffffe000p-1')),
    (3, 536870912.0, -0.9990234375, float.fromhex('0x1.fffffffffc000p-1')),
    (3, 536870912.0, 0.0, float.fromhex('0x1.fffffffffc000p-1')),
    (3, -0.9990234375, -0.5, float.fromhex('0x1.0000000000000p-1')),
    (3, -0.9990234375, 10.0, float.fromhex('0x1.ffffffffffffep-2')),
    (3, 3.0, -0.9990234375, float.fromhex('0x1.0000000000001p-1')),
    (3, 10000.0, 10000.0, float.fromhex('0x1.0000000000001p-1')),
    (3, 100000.0, -0.5, float.fromhex('0x1.0000000000000p-1')),
    (3, 100000.0, 10000.0, float.fromhex('0x1.ffffffffffffep-2')),
    (3, -0.9990234375, -0.5, float.fromhex('0x1.0000000000000p-2')),
    (3, -0.9990234375, 999.5, float.fromhex('0x1.0000000000000p-2')),
    (3, -0.9990234375, 100000.0, float.fromhex('0x1.0624dd2f1a9fcp-10')),
    (3, 100.0, -0.9990234375, float.fromhex('0x1.ccccccccccccdp-1')),
    (3, 0.0, 999.5, float.fromhex('0x1.0000000000000p-2')),
    (3, 100.0, 536870912.0, float.fromhex('0x1.0c6f7a0b5ed8dp-20')),
    (3, 100000.0, -0.9990234375, float.fromhex('0x1.0000000000000p-2')),
    (3, 100000.0, 999.5, float.fromhex('0x1.fae147ae147aep-1')),
    (3, 100000.0, 100000.0, float.fromhex('0x1.0000000000000p-2')),
    (5, -0.9990234375, 536870912.0, float.fromhex('0x1.0000000000000p-40')),
    (5, 0.0, 536870912.0, float.fromhex('0x1.0000000000000p-40')),
    (5, -0.9990234375, -0.9990234375, float.fromhex('0x1.fffffffffe000p-1')),
    (5, -0.9990234375, 0.0, float.fromhex('0x1.fffffffffe000p-1')),
    (5, 10000.0, -0.9990234375, float.fromhex('0x1.fffffffffe000p-1')),
    (5, 10000.0, 0.0, float.fromhex('0x1.fffffffffe000p-1')),
    (5, 536870912.0, -0.9990234375, float.fromhex('0x1.fffffffffc000p-1')),
    (5, 536870912.0, 0.0, float.fromhex('0x1.fffffffffc000p-1')),
    (5, -0.9990234375, -0.5, float.fromhex('0x1.0000000000000p-1')),
    (5, -0.9990234375, 10.0, float.fromhex('0x1.ffffffffffffep-2')),
    (5, 3.0, -0.9990234375, float.fromhex('0x1.0000000000001p-1')),
    (5, 10000.0, 10000.0, float.fromhex('0x1.0000000000001p-1')),
    (5, -0.9990234375, -0.5, float.fromhex('0x1.0000000000000p-2')),
    (5, -0.9990234375, 999.5, float.fromhex('0x1.0000000000000p-2')),
    (5, -0.9990234375, 100000.0, float.fromhex('0x1.0624dd2f1a9fcp-10')),
    (5, 100.0, -0.9990234375, float.fromhex('0x1.ccccccccccccdp-1')),
    (5, 0.0, 999.5, float.fromhex('0x1.0000000000000p-2')),
    (5, 100.0, 536870912.0, float.fromhex('0x1.0c6f7a0b5ed8dp-20')),
    (5, 100000.0, -0.9990234375, float.fromhex('0x1.ffffde7210be9p-1')),
    (5, 100000.0, 999.5, float.fromhex('0x1.fae147ae147aep-1')),
    (10, -0.9990234375, -0.9990234375, float.fromhex('0x1.fffffffffe000p-1')),
    (10, -0.9990234375, 0.0, float.fromhex('0x1.fffffffffe000p-1')),
    (10, 10000.0, -0.9990234375, float.fromhex('0x1.fffffffffe000p-1')),
    (10, 10000.0, 0.0, float.fromhex('0x1.fffffffffe000p-1')),
    (10, 536870912.0, -0.9990234375, float.fromhex('0x1.fffffffffc000p-1')),
    (10, 536870912.0, 0.0, float.fromhex('0x1.fffffffffc000p-1')),
    (10, -0.9990234375, -0.5, float.fromhex('0x1.0000000000000p-1')),
    (10, -0.9990234375, 10.0, float.fromhex('0x1.ffffffffffffep-2')),
    (10, 3.0, -0.9990234375, float.fromhex('0x1.0000000000001p-1')),
    (10, 0.0, 10.0, float.fromhex('0x1.ffffffffffffep-2')),
    (10, -0.9990234375, -0.5, float.fromhex('0x1.0000000000000p-2')),
    (10, -0.9990234375, 999.5, float.fromhex('0x1.0000000000000p-2')),
    (10, -0.9990234375, 100000.0, float.fromhex('0x1.0624dd2f1a9fcp-10')),
    (10, 3.0, -0.9990234375, float.fromhex('0x1.8000000000000p-1')),
    (10, 0.0, 999.5, float.fromhex('0x1.0000000000000p-2')),
    (10, 100.0, 536870912.0, float.fromhex('0x1.0c6f7a0b5ed8dp-20')),
    (10, 100000.0, -0.9990234375, float.fromhex('0x1.ffffde7210be9p-1')),
    (10, 100000.0, 0.0, float.fromhex('0x1.ffffde7210be9p-1')),
]


def incomplete_beta(a, b, x):
    if x <= 0.5:
        return x ** a * (1 - x) ** b / a * hyper([a + b, 1], [a + 1], x, maxterms=10 ** 6)
    z = 1 - x
    return beta(a, b) - z ** b * x ** a / b * hyper([a + b, 1], [b + 1], z, maxterms=10 ** 6)


def log_selberg(s, m, n):
    total = mpf(0)
    for j in range(s):
        total += loggamma(m + 1 + j / mpf(2)) + loggamma(n + 1 + j / mpf(2))
        total += loggamma(1 + (j + 1) / mpf(2))
        total -= loggamma(m + n + 2 + (s + j - 1) / mpf(2)) + loggamma(mpf(3) / 2)
    return total


def pfaffian(a, rows):
    if not rows:
        return mpf(1)
    first, rest = rows[0], rows[1:]
    total = mpf(0)
    for k, j in enumerate(rest):
        term = a[first][j] * pfaffian(a, rest[:k] + rest[k + 1:])
        total += term if k % 2 == 0 else -term
    return total


def skew(order):
    return [[mpf(0)] * order for _ in range(order)]


def distribution(s, m, n, x, dps):
    """P(x) and its density at `dps` digits; None where the Pfaffian is not positive."""
    with mp.workdps(dps):
        m, n, x = mpf(m), mpf(n), mpf(x)
        b = [incomplete_beta(m + i + 1, n + 1, x) for i in range(s)]
        c = [incomplete_beta(2 * m + 2 + k, 2 * n + 2, x) for k in range(2 * s - 1)]
        f = [x ** (m + i) * (1 - x) ** n for i in range(s)]
        order = s + s % 2
        a, d = skew(order), skew(order)
        for i in range(s):
            u = b[i] ** 2 / 2
            for j in range(i, s - 1):
                u = (u * (m + j + 1) - c[i + j]) / (m + n + j + 2)
                a[i][j + 1], a[j + 1][i] = b[i] * b[j + 1] - 2 * u, -(b[i] * b[j + 1] - 2 * u)
                d[i][j + 1], d[j + 1][i] = b[i] * f[j + 1] - f[i] * b[j + 1], -(b[i] * f[j + 1] - f[i] * b[j + 1])
            if s % 2:
                a[i][s], a[s][i] = b[i], -b[i]
                d[i][s], d[s][i] = f[i], -f[i]
        pf = pfaffian(a, list(range(order)))
        if not pf > 0:
            return None
        dpf = mpf(0)
        for i in range(order):
            for j in range(i + 1, order):
                if d[i][j] != 0:
                    minor = pfaffian(a, [k for k in range(order) if k not in (i, j)])
                    dpf += (-1) ** (i + j + 1) * minor * d[i][j]
        p = exp(log(factorial(s)) + log(pf) - log_selberg(s, m, n))
        return p, p * dpf / pf


def verified(point):
    s, m, n, x = point
    dps = 300
    while dps <= 4800:
        low, high = distribution(s, m, n, x, dps), distribution(s, m, n, x, dps + 60)
        if low and high:
            with mp.workdps(dps + 60):
                if all(abs(u - v) <= abs(v) * mpf(10) ** -VERIFIED_DIGITS for u, v in zip(low, high)):
                    return point, [mp.nstr(v, DIGITS) for v in high]
        dps *= 2
    raise RuntimeError(f"no agreement at {point}")


def check_quadrature():
    """s = 2 and 3 against the ordered density integrated numerically."""
    for s, m, n, x in ((2, 1.0, 10.0, 0.25), (3, 0.5, 7.5, 0.4)):
        with mp.workdps(20):
            w = lambda t: t ** m * (1 - t) ** n
            if s == 2:
                total = quad(lambda u: quad(lambda v: w(u) * w(v) * (v - u), [u, x]), [0, x])
            else:
                total = quad(lambda u: quad(lambda v: quad(
                    lambda t: w(u) * w(v) * w(t) * (v - u) * (t - u) * (t - v), [v, x]), [u, x]), [0, x])
            expected = total * factorial(s) / exp(log_selberg(s, mpf(m), mpf(n)))
            computed = distribution(s, m, n, x, 40)[0]
            assert abs(computed - expected) < mpf(10) ** -15 * expected, (s, computed, expected)


def main():
    check_quadrature()
    with multiprocessing.Pool(4) as pool:
        results = pool.map(verified, POINTS)
    sys.set_int_max_str_digits(0)
    for (s, m, n, x), (p, density) in results:
        print(s, repr(m), repr(n), x.hex(), p, density)


if __name__ == "__main__":
    main()
