#!/usr/bin/python3
"""The accuracy of the classic probability routines, measured: each routine on
a grid over its domain against mpmath, with the peak and the median error per
method.  The ACCURACY sections of the routines' headers quote this table.

    /usr/bin/python3 tests/reference/accuracy_sweep.py [classic_values] > tests/reference/accuracy_sweep.txt

classic_values defaults to build/tests/reference/classic_values.  mpmath runs
at 30 significant digits here (reference.py), far beyond double precision; the
sweep takes a few minutes.  Errors are absolute for probabilities and
log-gamma values, relative for densities, F tails and F quantiles.  Calls that
report an error (indicator not 0, or PROBF's 1e35) are counted apart and left
out of the errors; so are points outside what a row measures (densities below
the single-precision normal range, tails that underflow), which the points
column does not count.
"""

import math
import statistics
import sys

import reference as ref

ref.mp.dps = 30
FAILED = float.fromhex("0x1.342618p+116")


def geometric(lo, hi, n):
    return [lo * (hi / lo) ** (i / (n - 1)) for i in range(n)]


def linear(lo, hi, n):
    return [lo + (hi - lo) * i / (n - 1) for i in range(n)]


class Sweep:
    def __init__(self, program):
        self.program = program
        self.lines = []

    def measure(self, routine, method, domain, calls, error_of):
        """calls: argument tuples; error_of(arguments, fields) returns the error or
        None for a call that reported a failure."""
        queries = [(routine, *[a.hex() if isinstance(a, float) else str(a) for a in args])
                   for args in calls]
        replies = ref.run_classic(queries, self.program)
        errors, failures, worst = [], 0, None
        for args, fields in zip(calls, replies):
            e = None if fields is None else error_of(args, fields)
            if e is None:
                failures += 1
            elif e == e:  # NaN: a point outside the measured range, left out
                errors.append(float(e))
                if float(e) == max(errors):
                    worst = args
        peak = max(errors) if errors else float("nan")
        typical = statistics.median(errors) if errors else float("nan")
        where = " ".join(f"{a:.6g}" for a in worst) if worst else "-"
        self.lines.append(f"{routine:6} {method:34} {domain:38} {len(errors):6} {peak:9.2e} "
                          f"{typical:9.2e} {failures:5}  {where}")
        print(self.lines[-1], flush=True)


def value(fields, i=0):
    return ref.hexfloat(fields[i])


def relative(a, b):
    return abs(a - b) / abs(b) if b != 0 else abs(a)


SINGLE_NORMAL = 2.0 ** -126  # the smallest normal single-precision value


def single_normal(density, exact):
    """The relative error of a density rounded to single precision, where the
    exact density lies in the single-precision normal range."""
    if not SINGLE_NORMAL <= exact <= 1e35:
        return math.nan
    return relative(density, exact)


def main():
    sweep = Sweep(sys.argv[1] if len(sys.argv) > 1 else ref.DEFAULT_PROGRAM)
    print("# Printed by /usr/bin/python3 tests/reference/accuracy_sweep.py (mpmath at 30 digits);")
    print("# the ACCURACY sections of src/classic/probability/*.h and src/classic/gcr/coefficients.h quote it.")
    print(f"{'name':6} {'method':34} {'domain':38} {'points':>6} {'peak':>9} {'median':>9} {'fail':>5}  peak at")
    xs = linear(-8.0, 8.0, 1601)
    sweep.measure("NDTR", "P, A&S 26.2.17", "-8 <= x <= 8", [(x,) for x in xs],
                  lambda a, f: abs(value(f) - ref.normal_cdf(a[0])))
    sweep.measure("NDTR", "D (relative)", "-8 <= x <= 8", [(x,) for x in xs],
                  lambda a, f: relative(value(f, 1), ref.normal_pdf(a[0])))

    def log_gamma_error(a, f):
        if len(f) > 1 and f[1] != "0":
            return None
        return abs(value(f) - ref.log_gamma(a[0]))

    def log_gamma_relative(a, f):
        return relative(value(f), ref.log_gamma(a[0]))

    small = geometric(1.1e-9, 18.0, 600) + linear(0.05, 18.0, 400)
    sweep.measure("DLGAM", "shifted Stirling, y0 = 18", "1e-9 < x <= 18", [(x,) for x in small],
                  log_gamma_error)
    sweep.measure("DLGAM", "Stirling (relative)", "18 < x <= 1e10",
                  [(x,) for x in geometric(18.01, 1e10, 400)], log_gamma_relative)
    sweep.measure("DLGAM", "x (ln x - 1) (relative)", "1e10 < x < 1e70",
                  [(x,) for x in geometric(1.0001e10, 9.9e69, 300)], log_gamma_relative)
    sweep.measure("DLOGG", "shifted Stirling, y0 = 13", "1e-6 <= x <= 1e4",
                  [(x,) for x in geometric(1e-6, 1e4, 800)],
                  lambda a, f: abs(value(f) - ref.log_gamma(a[0])))

    def beta_error(a, f):
        if f[2] != "0":
            return None
        return abs(value(f) - ref.beta_cdf(*a))

    def beta_calls(shapes, points):
        return [(x, p, q) for p in shapes for q in shapes for x in points]

    points = linear(0.02, 0.98, 25)
    sweep.measure("BDTR", "P, continued fraction", "0.5 <= a, b <= 100",
                  beta_calls([0.5, 0.7, 1.3, 2.0, 3.5, 7.0, 15.0, 40.0, 100.0], points), beta_error)
    sweep.measure("BDTR", "P, continued fraction", "100 < a, b <= 1000",
                  beta_calls([150.0, 300.0, 600.0, 1000.0], points), beta_error)
    sweep.measure("BDTR", "P, closed forms (a or b = 1)", "0.5 <= a, b <= 1000",
                  [(x, 1.0, q) for q in [0.5, 2.0, 30.0, 900.0] for x in points]
                  + [(x, p, 1.0) for p in [0.5, 2.0, 30.0, 900.0] for x in points], beta_error)
    sweep.measure("BDTR", "P, chi-square hand-over", "a or b in (1000, 5000], other <= 5",
                  [(x, p, q) for p, q in [(1000.5, 2.0), (2.0, 1000.5), (5000.0, 3.0), (1001.0, 0.5),
                                          (3.0, 2500.0)]
                   for x in linear(0.001, 0.999, 41) + linear(0.99, 0.9999, 41)], beta_error)
    sweep.measure("BDTR", "P, chi-square hand-over", "a > 1000, b in [100, 1000]",
                  [(x, p, q) for p, q in [(1500.0, 1000.0), (1200.0, 100.0), (100.0, 1200.0)]
                   for x in linear(0.01, 0.99, 41)], beta_error)
    sweep.measure("BDTR", "D (relative)", "0.5 <= a, b <= 1000",
                  beta_calls([0.5, 2.0, 15.0, 300.0], points),
                  lambda a, f: None if f[2] != "0" else single_normal(value(f, 1), ref.beta_pdf(*a)))

    def chi_error(a, f):
        if f[2] != "0":
            return None
        return abs(value(f) - ref.chi_square_cdf(*a))

    nus = [0.5, 0.7, 1.0, 1.5, 2.0, 3.0, 3.7, 5.0, 10.0, 17.5, 51.0, 120.2, 555.5, 1000.0]
    sweep.measure("CDTR", "P, series and recurrence", "x <= 10, nu <= 1000",
                  [(x, nu) for nu in nus for x in geometric(1e-6, 10.0, 30)], chi_error)
    sweep.measure("CDTR", "P, trapezoid and recurrence", "10 < x <= 2000, nu <= 1000",
                  [(x, nu) for nu in nus for x in geometric(10.001, 2000.0, 30)], chi_error)
    sweep.measure("CDTR", "P, Wilson-Hilferty", "1000 < nu <= 2e5",
                  [(nu * t, nu) for nu in [1000.5, 1500.0, 5000.0, 50000.0, 200000.0]
                   for t in linear(0.8, 1.2, 41)], chi_error)
    sweep.measure("CDTR", "D (relative)", "nu <= 1000",
                  [(x, nu) for nu in nus for x in geometric(0.01, 1000.0, 20)],
                  lambda a, f: None if f[2] != "0" else single_normal(value(f, 1), ref.chi_square_pdf(*a)))

    def f_tail_error(a, f):
        p = value(f)
        if p == FAILED:
            return None
        exact = ref.f_upper_tail(*a)
        if a[2] < 1:
            return abs(p - exact)
        return relative(p, exact) if exact > 1e-300 else math.nan

    dfs = [0.5, 1.0, 2.0, 5.0, 10.5, 30.0, 200.0, 5000.0]
    sweep.measure("PROBF", "upper tail, x >= 1 (relative)", "0.5 <= df <= 5000",
                  [(d1, d2, x) for d1 in dfs for d2 in dfs for x in geometric(1.0, 100.0, 5)],
                  f_tail_error)
    sweep.measure("PROBF", "complemented, x < 1 (absolute)", "0.5 <= df <= 5000",
                  [(d1, d2, x) for d1 in dfs for d2 in dfs for x in geometric(0.01, 0.9, 5)],
                  f_tail_error)
    sweep.measure("PROBF", "continued fraction (relative)", "df2 in [2e5, 2e7]",
                  [(d1, d2, x) for d1 in [1.0, 2.0, 5.0] for d2 in [2e5, 2e6, 2e7]
                   for x in [1.0, 1.5, 3.0, 10.0]], f_tail_error)

    def quantile_error(a, f):
        x = value(f)
        return relative(x, ref.f_upper_quantile(*a, x))

    sweep.measure("F", "search (relative)", "0.5 <= df <= 200, alpha",
                  [(d1, d2, alpha) for d1 in [0.5, 2.0, 10.5, 200.0] for d2 in [1.0, 4.0, 30.0, 200.0]
                   for alpha in [1e-6, 0.01, 0.05, 0.5, 0.9]], quantile_error)


    def coefficient_error(a, f):
        exact = ref.gcr_coefficients(int(a[0]), a[1], int(a[2]))
        return max(relative(value(f, i), e) for i, e in enumerate(exact))

    for largest in (10, 20):
        sweep.measure("COEFGN", "recurrence (relative, worst entry)",
                      f"{largest - 8} <= s <= {largest}, m <= 10, n <= 100",
                      [(s, m, n) for s in range(largest - 8, largest + 1) for m in [-0.5, 0.0, 2.5, 10.0]
                       for n in [1, 5, 100]], coefficient_error)


if __name__ == "__main__":
    main()
