#!/usr/bin/python3
"""The Tracy-Widom limit of the largest eigenvalue of a Wishart matrix, for comparison.

The distributions F1 (real) and F2 (complex) are computed as Fredholm
determinants (Bornemann 2010): F(s) = det(I - K) on L^2(s, inf), with the
kernel K(x, y) = Ai((x + y) / 2) / 2 for beta = 1 and the Airy kernel
(Ai(x) Ai'(y) - Ai'(x) Ai(y)) / (x - y) for beta = 2, discretised by
Gauss-Legendre quadrature on (s, s + 16), beyond which the kernels are below
1e-40.  These are double-precision approximations, not certified values:
the script exists to measure how far the limit is from the exact law.

l_1 of W ~ Wishart_p(n, sigma2 I) is centred and scaled as Johnstone (2001)
for the real case, (l_1 / sigma2 - mu) / sigma with
mu = (sqrt(n - 1/2) + sqrt(p - 1/2))^2 and
sigma = sqrt(mu) (1 / sqrt(n - 1/2) + 1 / sqrt(p - 1/2))^(1/3),
and as Johansson (2000) for the complex case, mu = (sqrt(n) + sqrt(p))^2 and
sigma = (sqrt(n) + sqrt(p)) (1 / sqrt(n) + 1 / sqrt(p))^(1/3).

Commands:
  tools/tracy_widom.py check        the quantiles against published values
  tools/tracy_widom.py size         the true size of the 5 % critical value
                                    (needs the built gcrcrit module on PYTHONPATH)
  tools/tracy_widom.py pvalue P N L1 [BETA]
                                    the Tracy-Widom p-value of l_1 (sigma2 = 1)
  tools/tracy_widom.py montecarlo P N L1 COUNT SEED
                                    P(l_1 > L1) from COUNT real Wishart_P(N, I)
                                    matrices, with its standard error

Accuracy: the percentiles of F1 and F2 agree with the four-place tables to
5e-5 (`check`), the rounding of the tables.
"""

import sys

import numpy as np
from scipy import optimize, special

NODES = 80
SPAN = 16.0


def _quadrature(s):
    nodes, weights = np.polynomial.legendre.leggauss(NODES)
    x = s + SPAN * (nodes + 1.0) / 2.0
    return x, weights * SPAN / 2.0


def _kernel(x, beta):
    if beta == 1:
        return special.airy((x[:, None] + x[None, :]) / 2.0)[0] / 2.0
    ai, aip, _, _ = special.airy(x)
    dx = x[:, None] - x[None, :]
    np.fill_diagonal(dx, 1.0)
    kernel = (ai[:, None] * aip[None, :] - aip[:, None] * ai[None, :]) / dx
    np.fill_diagonal(kernel, aip**2 - x * ai**2)
    return kernel


def cdf(s, beta=1):
    """F_beta(s), the Tracy-Widom distribution function, beta 1 or 2."""
    x, w = _quadrature(s)
    root = np.sqrt(w)
    matrix = np.eye(NODES) - root[:, None] * _kernel(x, beta) * root[None, :]
    return float(np.linalg.det(matrix))


def quantile(level, beta=1):
    return optimize.brentq(lambda s: cdf(s, beta) - level, -8.0, 8.0, xtol=1e-12)


def centring(p, n, beta=1):
    """(mu, sigma) that take l_1 / sigma2 to the Tracy-Widom scale."""
    if beta == 1:
        a, b = np.sqrt(n - 0.5), np.sqrt(p - 0.5)
    else:
        a, b = np.sqrt(n), np.sqrt(p)
    mu = (a + b) ** 2
    return mu, (a + b) * (1.0 / a + 1.0 / b) ** (1.0 / 3.0)


def pvalue(l1, p, n, beta=1):
    mu, sigma = centring(p, n, beta)
    return 1.0 - cdf((l1 - mu) / sigma, beta)


def critical_value(alpha, p, n, beta=1):
    mu, sigma = centring(p, n, beta)
    return mu + sigma * quantile(1.0 - alpha, beta)


# Percentiles of F1 and F2 as tabulated to four places (Bejan 2005).
PUBLISHED = {1: {0.90: 0.4501, 0.95: 0.9793, 0.99: 2.0234},
             2: {0.90: -0.5969, 0.95: -0.2325, 0.99: 0.4776}}


def check():
    worst = 0.0
    for beta, percentiles in PUBLISHED.items():
        for level, published in percentiles.items():
            value = quantile(level, beta)
            worst = max(worst, abs(value - published))
            print(f"F{beta} {level:.2f}: {value:.6f} published {published}")
    print(f"largest difference {worst:.1e}")
    return 0 if worst < 6e-5 else 1


def size_table(alpha=0.05, ps=(5, 10, 20), ns=(20, 100, 1000)):
    """A markdown table of the exact law's upper tail at the Tracy-Widom
    critical value of level alpha (real case, sigma2 = 1)."""
    import gcrcrit

    lines = ["|  p |    n | Tracy-Widom critical l_1 | exact critical l_1 | true size |",
             "|---:|-----:|-------------------------:|-------------------:|----------:|"]
    for p in ps:
        for n in ns:
            law = gcrcrit.wishart_max(p=p, n=n)
            critical = critical_value(alpha, p, n)
            lines.append(f"| {p:2d} | {n:4d} | {critical:24.3f} | {law.isf(alpha):18.3f} |"
                         f" {law.sf(critical):9.4f} |")
    return "\n".join(lines)


def monte_carlo(l1, p, n, count, seed, batch=10_000):
    """P(l_1 > l1) for W ~ Wishart_p(n, I), real, from count draws, and its
    standard error."""
    generator = np.random.default_rng(seed)
    above = 0
    for start in range(0, count, batch):
        X = generator.standard_normal((min(batch, count - start), n, p))
        above += int((np.linalg.eigvalsh(np.einsum("kij,kil->kjl", X, X))[:, -1] > l1).sum())
    estimate = above / count
    return estimate, np.sqrt(estimate * (1.0 - estimate) / count)


def main(arguments):
    if arguments == ["check"]:
        return check()
    if arguments == ["size"]:
        print(size_table())
        return 0
    if len(arguments) in (4, 5) and arguments[0] == "pvalue":
        p, n, l1 = int(arguments[1]), float(arguments[2]), float(arguments[3])
        beta = int(arguments[4]) if len(arguments) == 5 else 1
        print(f"{pvalue(l1, p, n, beta):.6g}")
        return 0
    if len(arguments) == 6 and arguments[0] == "montecarlo":
        p, n, l1 = int(arguments[1]), int(arguments[2]), float(arguments[3])
        estimate, error = monte_carlo(l1, p, n, int(arguments[4]), int(arguments[5]))
        print(f"{estimate:.5f} +- {error:.5f}")
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
