"""Reference moments of the largest root, computed with mpmath.

Run with Debian's Python (python3-mpmath):

    /usr/bin/python3 tests/python/data/make_moments.py > tests/python/data/moments.csv

Method: E[theta_1^k] = int_0^1 k x^(k-1) P(theta_1 > x) dx, one tanh-sinh
quadrature of the survival function that tests/reference/pfaffian_quadrature.py
computes from de Bruijn's Pfaffian (exact sums for whole m and n, nested
quadrature otherwise), independently of the library.  Each moment is computed at 25
significant digits and again at 40, and written when the two agree to 18
digits; the file keeps 17.
"""

import pathlib
import sys

import mpmath as mp

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "reference"))
from pfaffian_quadrature import cdf  # noqa: E402

# (s, m, n): a beta law (s = 1), the polynomial law 5x^3 - 5x^4 + x^5
# (mean 7/12), whole shapes of odd and even s, and shapes that need the
# quadrature.
LAWS = [
    (1, 2.5, 7.0),
    (2, 0.0, 1.0),
    (3, 1.0, 10.0),
    (6, 0.0, 4.0),
    (3, -0.5, 16.0),
]
ORDERS = (1, 2, 3)


def moment(s, m, n, k):
    return mp.quad(lambda x: k * x ** (k - 1) * (1 - cdf(s, m, n, x)), [0, 1])


def agreed(s, m, n, k):
    values = []
    for digits in (25, 40):
        mp.mp.dps = digits
        values.append(moment(s, m, n, k))
    if abs(values[0] - values[1]) > mp.mpf(10) ** -18 * abs(values[1]):
        sys.exit(f"precision not reached at {s} {m} {n} {k}: {values}")
    return values[1]


def main():
    print("s,m,n,order,moment")
    for s, m, n in LAWS:
        for k in ORDERS:
            print(f"{s},{m!r},{n!r},{k},{mp.nstr(agreed(s, m, n, k), 17)}", flush=True)


if __name__ == "__main__":
    main()
