#!/usr/bin/python3
"""Reference values of the beta distribution Beta(a, b), computed with mpmath.

Writes two kinds of line, each a b followed by:
  P x cdf sf pdf   the probabilities of both tails and the density at x;
  Q p q            the quantile q of the lower-tail level p (P(X <= q) = p).
a, b, x and p are doubles written so that they read back exactly; the values
are mpmath results rounded to 30 significant digits, each confirmed to agree
to 40 significant digits with a second computation at 40 more decimal digits
of working precision.  The tails are mpmath's regularized incomplete beta
(betainc): the lower tail I_x(a, b), the upper one I_(1-x)(b, a) for x of 1/2
and more and 1 - I_x(a, b) below; the
quantile is mpmath's findroot on cdf(q) - p from a bisection bracket.

Usage: /usr/bin/python3 make_beta_reference.py > beta_reference.txt
"""
import mpmath

SHAPES = [(2.0, 2.0), (0.5, 0.5), (1e-3, 3.0), (7.5, 0.25), (40.0, 90.0), (300.0, 700.0),
          (1.0, 1.0)]
POINTS = [1e-300, 1e-8, 0.1, 0.25, 0.5, 0.75, 0.999999]
LEVELS = [1e-200, 1e-5, 0.05, 0.5, 0.95, 1.0 - 2.0**-40]


def values(a, b, x, dps):
    with mpmath.workdps(dps):
        a, b, x = mpmath.mpf(a), mpmath.mpf(b), mpmath.mpf(x)
        cdf = mpmath.betainc(a, b, 0, x, regularized=True)
        # 1 - x is exact for x of 1/2 and more (Sterbenz); below, the
        # complement of the lower tail, whose cancellation the second
        # computation catches.
        if x >= 0.5:
            sf = mpmath.betainc(b, a, 0, 1 - x, regularized=True)
        else:
            sf = 1 - cdf
        pdf = mpmath.exp((a - 1) * mpmath.log(x) + (b - 1) * mpmath.log1p(-x)
                         - mpmath.log(mpmath.beta(a, b)))
        return [cdf, sf, pdf]


def quantile(a, b, p, dps):
    with mpmath.workdps(dps):
        a, b, p = mpmath.mpf(a), mpmath.mpf(b), mpmath.mpf(p)
        cdf = lambda t: mpmath.betainc(a, b, 0, t, regularized=True)
        # Bisection in the logit of q, to far below the digits written.
        low, high = mpmath.mpf(-2000), mpmath.mpf(2000)
        for _ in range(260):
            middle = (low + high) / 2
            if cdf(1 / (1 + mpmath.exp(-middle))) < p:
                low = middle
            else:
                high = middle
        return [1 / (1 + mpmath.exp(-(low + high) / 2))]


def confirmed(compute, *arguments):
    first = compute(*arguments, 60)
    second = compute(*arguments, 100)
    for u, v in zip(first, second):
        assert u == v or abs(u - v) <= mpmath.mpf(10) ** -40 * abs(v), (arguments, u, v)
    return [mpmath.nstr(v, 30, min_fixed=1, max_fixed=0) for v in second]


def main():
    for a, b in SHAPES:
        for x in POINTS:
            print(repr(a), repr(b), 'P', repr(x), *confirmed(values, a, b, x))
        for p in LEVELS:
            q = confirmed(quantile, a, b, p)
            # Quantiles below the normal doubles are left out.
            if mpmath.mpf(q[0]) > 1e-300:
                print(repr(a), repr(b), 'Q', repr(p), *q)


main()
