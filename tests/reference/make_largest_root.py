#!/usr/bin/python3
"""Reference values of the largest-root distribution, computed with mpmath.

Writes tests/reference/largest_root.csv, the table that the library's, the
Python package's and the R package's tests read:

    /usr/bin/python3 tests/reference/make_largest_root.py > tests/reference/largest_root.csv

(some 20 minutes: the three methods run side by side, the first on 4 processes).

Three independent computations, each in its own module, each checked against
closed forms and against itself at a higher working precision:
  pfaffian_recurrence  de Bruijn's Pfaffian, entries by integration by parts
                       and series of incomplete beta functions;
  pfaffian_quadrature  the same Pfaffian, entries by tanh-sinh quadrature, or
                       exact polynomial sums for whole m and n;
  ordered_density      the joint density of the ordered roots integrated
                       directly (s up to 3).
Where they meet at a point, they agree, so the table holds each method's own
points; the column `method` names the computation of each row.

Columns, in the vocabulary of R's d/p/q functions:
  law         largest_root, with parameters s, m, n
  question    d (density), p (probability), q (quantile)
  lower_tail  for p and q: TRUE for P(theta_1 <= x), FALSE for P(theta_1 > x);
              empty for d
  log         TRUE for the logarithm of the density or the probability, or,
              for q, for an argument that is the logarithm of the level
  argument    x for d and p, the level for q; m, n and the argument are the
              doubles nearest the written decimals, and the value is at them
  value       rounded to 30 significant digits
"""

import importlib
import multiprocessing
import sys

import mpmath
from mpmath import mp

WRITTEN_DIGITS = 30
COLUMNS = "law,question,lower_tail,log,s,m,n,argument,value,method"
METHODS = ["pfaffian_recurrence", "pfaffian_quadrature", "ordered_density"]


def flag(value):
    return "" if value is None else ("TRUE" if value else "FALSE")


def line(method, row):
    question, lower_tail, log, s, m, n, argument, value = row
    return ",".join(["largest_root", question, flag(lower_tail), flag(log), str(s),
                     repr(float(m)), repr(float(n)), repr(float(argument)),
                     mp.nstr(value, WRITTEN_DIGITS), method])


def method_lines(name):
    module = importlib.import_module(name)
    return [line(module.METHOD, row) for row in module.rows()]


def main():
    # The quadratures in processes of their own while the recurrence, with
    # its own 4 processes, runs here.
    first, others = METHODS[0], METHODS[1:]
    with multiprocessing.Pool(len(others)) as pool:
        pending = [pool.apply_async(method_lines, (name,)) for name in others]
        results = [method_lines(first)] + [job.get() for job in pending]
    print("# Reference values of the largest root theta_1 for (s, m, n), computed with mpmath %s"
          % mpmath.__version__)
    print("# by three independent methods (see the script).  Made by:")
    print("#   /usr/bin/python3 tests/reference/make_largest_root.py"
          " > tests/reference/largest_root.csv")
    print(COLUMNS)
    for lines in results:
        for text in lines:
            print(text)
    sys.stdout.flush()


if __name__ == "__main__":
    main()
