#!/usr/bin/python3
"""Reference values of the beta distribution Beta(a, b), computed with mpmath.

Writes tests/reference/beta.csv, in the columns of largest_root.csv (see
make_largest_root.py) with the law's parameters a and b:

    /usr/bin/python3 tests/reference/make_beta.py > tests/reference/beta.csv

At each point x: both tails, the density and their logarithms; at each level
p: the quantile q of the lower tail (P(X <= q) = p).  a, b, x and p are the
doubles nearest the written decimals; every value is confirmed to agree to 40
significant digits with a second computation at 40 more decimal digits of
working precision, and written to 30.  The tails are mpmath's regularized
incomplete beta (betainc): the lower tail I_x(a, b), the upper one
I_(1-x)(b, a) for x of 1/2 and more and 1 - I_x(a, b) below; the quantile is
a bisection on the logit of q.
"""
import mpmath

METHOD = "betainc"
WRITTEN_DIGITS = 30
SHAPES = [(2.0, 2.0), (0.5, 0.5), (1e-3, 3.0), (7.5, 0.25), (40.0, 90.0), (300.0, 700.0),
          (1.0, 1.0)]
POINTS = [1e-300, 1e-8, 0.1, 0.25, 0.5, 0.75, 0.999999]
LEVELS = [1e-200, 1e-5, 0.05, 0.5, 0.95, 1.0 - 2.0**-40]


def values(a, b, x, dps):
    """cdf, sf, pdf and their logarithms, each logarithm from the smaller tail."""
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
        log_pdf = (a - 1) * mpmath.log(x) + (b - 1) * mpmath.log1p(-x) - mpmath.log(mpmath.beta(a, b))
        log_cdf = mpmath.log(cdf) if cdf < sf else mpmath.log1p(-sf)
        log_sf = mpmath.log(sf) if sf < cdf else mpmath.log1p(-cdf)
        return [cdf, sf, mpmath.exp(log_pdf), log_cdf, log_sf, log_pdf]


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
    return second


def line(question, lower_tail, log, a, b, argument, value):
    flag = lambda f: "" if f is None else ("TRUE" if f else "FALSE")
    return ",".join(["beta", question, flag(lower_tail), flag(log), repr(a), repr(b),
                     repr(argument), mpmath.nstr(value, WRITTEN_DIGITS), METHOD])


def main():
    print("# Reference values of the beta law Beta(a, b), computed with mpmath %s"
          % mpmath.__version__)
    print("# (regularized incomplete beta; see the script).  Made by:")
    print("#   /usr/bin/python3 tests/reference/make_beta.py > tests/reference/beta.csv")
    print("law,question,lower_tail,log,a,b,argument,value,method")
    questions = [("p", True, False), ("p", False, False), ("d", None, False),
                 ("p", True, True), ("p", False, True), ("d", None, True)]
    for a, b in SHAPES:
        for x in POINTS:
            for question, value in zip(questions, confirmed(values, a, b, x)):
                print(line(*question, a, b, x, value))
        for p in LEVELS:
            (q,) = confirmed(quantile, a, b, p)
            # Quantiles below the normal doubles are left out.
            if q > 1e-300:
                print(line("q", True, False, a, b, p, q))


main()
