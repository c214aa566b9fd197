#!/usr/bin/python3
"""Monte Carlo counts of the largest eigenvalue of W = X^H X, X an n x p matrix
of independent N(0, sigma2) entries, real (beta = 1) or complex (beta = 2,
real and imaginary parts N(0, sigma2 / 2)): for each case, 10^6 simulated matrices
and the number whose largest eigenvalue is at most each x.  The test compares
count / total with the certified P(l_1 <= x) within 4 standard errors.
Writes CSV rows p,n,sigma2,beta,x,count,total to standard output.
"""
import numpy as np

TOTAL = 10**6
BLOCK = 10**5
CASES = [  # p, n, sigma2, beta, points x
    (3, 5, 1.0, 1, [4.0, 9.0, 16.0, 25.0]),
    (5, 10, 2.0, 1, [30.0, 45.0, 60.0, 90.0]),
    (4, 2, 1.0, 1, [2.0, 6.0, 12.0]),  # fewer observations than variables
    (3, 5, 1.0, 2, [4.0, 8.0, 12.0, 18.0]),
    (5, 10, 2.0, 2, [25.0, 35.0, 45.0, 60.0]),
    (4, 2, 1.0, 2, [2.0, 5.0, 9.0]),
]

def main():
    rng = np.random.default_rng(20270102)
    print("# Monte Carlo counts of the largest eigenvalue of Wishart_p(n, sigma2 I)")
    print("# made by: /usr/bin/python3 tests/library/reference/simulate_wishart_max.py"
          " > tests/library/reference/wishart_max_simulated.csv")
    print("p,n,sigma2,beta,x,count,total")
    for p, n, sigma2, beta, points in CASES:
        counts = np.zeros(len(points), dtype=np.int64)
        for _ in range(TOTAL // BLOCK):
            if beta == 1:
                x = rng.standard_normal((BLOCK, n, p)) * np.sqrt(sigma2)
            else:
                x = (rng.standard_normal((BLOCK, n, p)) +
                     1j * rng.standard_normal((BLOCK, n, p))) * np.sqrt(sigma2 / 2)
            w = np.einsum("bki,bkj->bij", x.conj(), x)
            largest = np.linalg.eigvalsh(w)[:, -1]
            counts += np.array([(largest <= t).sum() for t in points])
        for t, c in zip(points, counts):
            print(f"{p},{n},{sigma2!r},{beta},{t!r},{c},{TOTAL}")

main()
