#!/usr/bin/python3
"""Monte Carlo counts of the largest eigenvalue of W = X^T X, X an n x p matrix
of independent N(0, sigma2) entries: for each case, 10^6 simulated matrices
and the number whose largest eigenvalue is at most each x.  The test compares
count / total with the certified P(l_1 <= x) within 4 standard errors.
Writes CSV rows p,n,sigma2,x,count,total to standard output.
"""
import numpy as np

TOTAL = 10**6
BLOCK = 10**5
CASES = [  # p, n, sigma2, points x
    (3, 5, 1.0, [4.0, 9.0, 16.0, 25.0]),
    (5, 10, 2.0, [30.0, 45.0, 60.0, 90.0]),
    (4, 2, 1.0, [2.0, 6.0, 12.0]),  # fewer observations than variables
]

def main():
    rng = np.random.default_rng(20270102)
    print("# Monte Carlo counts of the largest eigenvalue of Wishart_p(n, sigma2 I)")
    print("# made by: /usr/bin/python3 tests/library/reference/simulate_wishart_max.py"
          " > tests/library/reference/wishart_max_simulated.csv")
    print("p,n,sigma2,x,count,total")
    for p, n, sigma2, points in CASES:
        counts = np.zeros(len(points), dtype=np.int64)
        for _ in range(TOTAL // BLOCK):
            x = rng.standard_normal((BLOCK, n, p)) * np.sqrt(sigma2)
            w = np.einsum("bki,bkj->bij", x, x)
            largest = np.linalg.eigvalsh(w)[:, -1]
            counts += np.array([(largest <= t).sum() for t in points])
        for t, c in zip(points, counts):
            print(f"{p},{n},{sigma2!r},{t!r},{c},{TOTAL}")

main()
