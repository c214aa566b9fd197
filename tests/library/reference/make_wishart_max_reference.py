#!/usr/bin/python3
"""Reference values of the largest eigenvalue l_1 of W ~ Wishart_p(n, sigma2 I),
real (beta = 1) or complex (beta = 2).

Independent of the library's recurrences and constants:
  p = 1: the chi-square law of n degrees of freedom, mpmath's gammainc;
  p = 2: the joint density of the two eigenvalues integrated by quadrature
         (the inner integral in closed form), normalised by its own integral
         over (0, infinity), the upper tail integrated over (x, infinity);
         for n = 5 (alpha = 1) the closed form
           P(l_1 > x) = 4/3 (U^2 e^-U + e^-2U (U^2/2 + 3U/2 + 3/4)), U = x / 2,
         at 400 digits (its complement deep in the lower tail cancels);
  p > 2: the de Bruijn matrix with every entry integrated by quadrature,
         its Pfaffian as the square root of mpmath's determinant, normalised
         by the same matrix at infinity; the upper tail is 1 - P at a working
         precision of as many digits more as the tail is small.
In the scale u = l / (2 sigma2) the joint density is proportional to
prod u_i^alpha e^-u_i prod |u_i - u_j|, alpha = (n - p - 1) / 2.
The complex matrix, in the scale u = l / sigma2 with alpha = n - p and the
Vandermonde squared:
  p = 1: the gamma law of shape n, mpmath's gammainc;
  p = 2: the joint density integrated as for the real matrix, the inner
         integral in closed form.
Writes CSV rows p,n,sigma2,beta,x,cdf,sf,pdf to standard output.
"""
import sys
from mpmath import mp, mpf, gammainc, quad, inf, matrix, det, sqrt, exp, log, nstr

def chi_square_row(n, s2, x):
    k = mpf(n) / 2
    y = mpf(x) / (2 * s2)
    cdf = gammainc(k, 0, y, regularized=True)
    sf = gammainc(k, y, inf, regularized=True)
    pdf = exp((k - 1) * log(y) - y - mp.loggamma(k)) / (2 * s2)
    return cdf, sf, pdf

def two_row(n, s2, x):
    a = (mpf(n) - 3) / 2
    inner = lambda u: u**a * exp(-u) * (u * gammainc(a + 1, 0, u) - gammainc(a + 2, 0, u))
    X = mpf(x) / (2 * s2)
    total = quad(inner, [0, 1, 10, 100, inf])
    cdf = quad(inner, [0, X]) / total
    sf = quad(inner, [X, 2 * X, 4 * X, inf]) / total
    pdf = inner(X) / total / (2 * s2)
    return cdf, sf, pdf

def two_closed_row(s2, x):
    mp.dps = 400
    U = mpf(x) / (2 * s2)
    sf = mpf(4) / 3 * (U**2 * exp(-U) + exp(-2 * U) * (U**2 / 2 + 3 * U / 2 + mpf(3) / 4))
    pdf = mpf(4) / 3 * (U * exp(-U) * (U - 2) + U * (U + 2) * exp(-2 * U)) / (2 * s2)
    return 1 - sf, sf, pdf

def complex_one_row(n, s2, x):
    y = mpf(x) / s2
    k = mpf(n)
    cdf = gammainc(k, 0, y, regularized=True)
    sf = gammainc(k, y, inf, regularized=True)
    pdf = exp((k - 1) * log(y) - y - mp.loggamma(k)) / s2
    return cdf, sf, pdf

def complex_two_row(n, s2, x):
    a = mpf(n) - 2
    g = lambda s, u: gammainc(s, 0, u)
    inner = lambda u: u**a * exp(-u) * (u**2 * g(a + 1, u) - 2 * u * g(a + 2, u) + g(a + 3, u))
    X = mpf(x) / s2
    total = quad(inner, [0, 1, 10, 100, inf])
    cdf = quad(inner, [0, X]) / total
    sf = quad(inner, [X, 2 * X, 4 * X, inf]) / total
    pdf = inner(X) / total / s2
    return cdf, sf, pdf

def de_bruijn(p, a, X):
    """Pf of the de Bruijn matrix on (0, X) from entries by quadrature."""
    shapes = [a + i + 1 for i in range(p)]
    g = lambda s, y: gammainc(s, 0, y)
    order = p + p % 2
    A = matrix(order, order)
    top = [0, X] if X != inf else [0, 1, 10, 100, 1000, inf]
    for r in range(p):
        gr = g(shapes[r], X)
        for c in range(r + 1, p):
            f = lambda y: y**(shapes[c] - 1) * exp(-y) * (2 * g(shapes[r], y) - gr)
            A[r, c] = quad(f, top)
            A[c, r] = -A[r, c]
        if p % 2:
            A[r, p] = gr
            A[p, r] = -gr
    return sqrt(det(A))

def general_row(p, n, s2, x):
    a = (mpf(n) - p - 1) / 2
    X = mpf(x) / (2 * s2)
    cdf = de_bruijn(p, a, X) / de_bruijn(p, a, inf)
    return cdf, 1 - cdf, None

# (p, n, sigma2, x, decimal digits of working precision)
ROWS = [
    (1, 5, 1, 3, 30), (1, 0.5, 1, 0.01, 30), (1, 100, 2.5, 400, 30),
    (1, 5, 1, 1500, 30), (1, 5, 1, 1e-100, 30),
    (2, 5, 1, 1, 30), (2, 5, 1, 8, 30), (2, 2.5, 1, 4, 30), (2, 30, 0.5, 30, 30),
    (2, 5, 1, 1e-55, 40), (2, 5, 1, 1400, 30),
    (3, 7, 1, 12, 40), (3, 3, 1, 2, 40), (3, 7, 1, 90, 60),
    (5, 10, 1, 25, 50), (5, 4.5, 2, 20, 50), (5, 10, 1, 1, 80),
    (4, 6, 1, 300, 150),
    (15, 25, 1, 60, 60), (15, 25, 1, 78, 60), (15, 25, 1, 110, 60),
]
# The complex matrix: (p, n, sigma2, x, digits).
COMPLEX_ROWS = [
    (1, 5, 1, 3, 30), (1, 2.5, 2, 0.01, 30), (1, 5, 1, 700, 30),
    (2, 5, 1, 4, 30), (2, 3, 0.5, 6, 30), (2, 1.5, 1, 2, 30), (2, 5, 1, 40, 30),
]
# Large degrees of freedom, in the bulk and the upper tail: (beta, p, n,
# sigma2, x, digits).
LARGE_ROWS = [
    (1, 1, 1e5, 1, 100300, 40), (1, 1, 1e5, 1, 103000, 40), (2, 1, 1e5, 1, 100200, 40),
]

def main():
    print("# Reference values of the largest eigenvalue of Wishart_p(n, sigma2 I)")
    print("# made by: /usr/bin/python3 tests/library/reference/make_wishart_max_reference.py"
          " > tests/library/reference/wishart_max_reference.csv")
    print("p,n,sigma2,beta,x,cdf,sf,pdf")
    rows = [(1,) + row for row in ROWS] + [(2,) + row for row in COMPLEX_ROWS] + LARGE_ROWS
    for beta, p, n, s2, x, digits in rows:
        mp.dps = digits
        if beta == 2:
            values = (complex_one_row if p == 1 else complex_two_row)(n, mpf(s2), x)
        elif p == 1:
            values = chi_square_row(n, mpf(s2), x)
        elif p == 2 and n == 5:
            values = two_closed_row(mpf(s2), x)
        elif p == 2:
            values = two_row(n, mpf(s2), x)
        else:
            values = general_row(p, n, mpf(s2), x)
        shown = ["" if v is None else nstr(v, 20, min_fixed=1, max_fixed=0) for v in values]
        print(",".join([str(p), repr(float(n)), repr(float(s2)), str(beta), repr(float(x))] + shown))
        sys.stdout.flush()

main()
