"""Roy's largest-root test with the exact distribution, from matrices or statsmodels."""

import dataclasses

import numpy as np

from . import _core
from ._distribution import _whole, largest_root

__all__ = ["RoyTest", "roy_test", "roy_tests"]

# Relative asymmetry beyond which a matrix of sums of squares and products is
# refused rather than symmetrised: far above rounding, far below a wrong matrix.
_SYMMETRY_TOLERANCE = 1e-8


@dataclasses.dataclass(frozen=True)
class RoyTest:
    """The result of Roy's largest-root test with its exact distribution.

    Attributes
    ----------
    theta : float
        The largest eigenvalue of (H + E)^-1 H, in [0, 1).
    lambda_ : float
        The largest eigenvalue of E^-1 H, theta / (1 - theta): the statistic
        that statsmodels and SAS print as "Roy's greatest root".
    s : int
        The number of roots, min(p, df_hypothesis).
    m, n : float
        The shape parameters, (abs(p - df_hypothesis) - 1) / 2 and
        (df_error - p - 1) / 2.
    p_value : float
        The exact p-value, P(theta_1 > theta) under the hypothesis.
    alpha : float
        The significance level of `critical_value`.
    critical_value : float
        The critical theta at level alpha: the test rejects when theta exceeds it.
    distribution : largest_root
        The distribution of the largest root under the hypothesis.
    """

    theta: float
    lambda_: float
    s: int
    m: float
    n: float
    p_value: float
    alpha: float
    critical_value: float
    distribution: largest_root

    @property
    def reject(self):
        """Whether the hypothesis is rejected at level alpha (theta > critical_value)."""
        return bool(self.theta > self.critical_value)


def _sscp(matrix, name):
    """A symmetric matrix of sums of squares and products as a float array."""
    matrix = np.asarray(matrix, dtype=float)
    if matrix.ndim != 2 or matrix.shape[0] != matrix.shape[1] or matrix.shape[0] == 0:
        raise ValueError(f"{name} must be a square matrix, got shape {matrix.shape}")
    if not np.all(np.isfinite(matrix)):
        raise ValueError(f"{name} must have finite entries")
    scale = np.max(np.abs(matrix))
    if np.max(np.abs(matrix - matrix.T)) > _SYMMETRY_TOLERANCE * scale:
        raise ValueError(f"{name} must be symmetric")
    return (matrix + matrix.T) / 2


def largest_eigenvalue(H, E):
    """The largest eigenvalue lambda of E^-1 H for symmetric H and positive definite E.

    From the symmetric form L^-1 H L^-T with E = L L^T, whose eigenvalues are
    those of E^-1 H; negative rounding of a zero eigenvalue is cut to 0.
    """
    try:
        factor = np.linalg.cholesky(E)
    except np.linalg.LinAlgError:
        raise ValueError("E must be positive definite") from None
    half = np.linalg.solve(factor, H)
    symmetric = np.linalg.solve(factor, half.T)
    return max(float(np.linalg.eigvalsh((symmetric + symmetric.T) / 2)[-1]), 0.0)


def roy_test(H, E, df_hypothesis, df_error, alpha=0.05):
    """Roy's largest-root test with the exact p-value and critical value.

    Parameters
    ----------
    H : array_like, shape (p, p)
        The hypothesis matrix of sums of squares and products.
    E : array_like, shape (p, p)
        The error matrix of sums of squares and products, positive definite.
    df_hypothesis : int
        The hypothesis degrees of freedom (g - 1 for g groups), at least 1.
    df_error : int
        The error degrees of freedom (N - g in a one-way MANOVA of N
        observations), at least p.
    alpha : float, optional
        The significance level of the critical value, in (0, 1).

    Returns
    -------
    RoyTest
        theta, lambda_, s, m, n, the exact p-value and the critical value.

    Raises
    ------
    ValueError
        For matrices that are not square, symmetric and of one shape, an E
        that is not positive definite, or degrees of freedom or alpha out of
        range; the message names the parameter.

    Examples
    --------
    >>> import numpy as np
    >>> import gcrcrit
    >>> result = gcrcrit.roy_test(np.diag([3.0, 1.0]), np.diag([4.0, 8.0]),
    ...                           df_hypothesis=3, df_error=20)
    >>> result.lambda_, result.theta
    (0.75, 0.42857142857142855)
    >>> round(result.p_value, 6), round(result.critical_value, 6), result.reject
    (0.042105, 0.416375, True)
    """
    H = _sscp(H, "H")
    E = _sscp(E, "E")
    if H.shape != E.shape:
        raise ValueError(f"H and E must have one shape, got {H.shape} and {E.shape}")
    alpha = float(alpha)
    if not 0.0 < alpha < 1.0:
        raise ValueError(f"alpha must lie in (0, 1), got {alpha}")
    responses = H.shape[0]
    q = _whole(df_hypothesis, "df_hypothesis")
    e = _whole(df_error, "df_error")
    if q < 1:
        raise ValueError(f"df_hypothesis must be at least 1, got {q}")
    if e < responses:
        raise ValueError(f"df_error must be at least the number of responses {responses}, got {e}")
    distribution = largest_root.from_design(responses, q, e)
    lambda_ = largest_eigenvalue(H, E)
    theta = _core.theta_from_lambda(lambda_)
    return RoyTest(
        theta=theta,
        lambda_=lambda_,
        s=int(distribution.s),
        m=float(distribution.m),
        n=float(distribution.n),
        p_value=float(distribution.sf(theta)),
        alpha=alpha,
        critical_value=float(distribution.isf(alpha)),
        distribution=distribution,
    )


def _degrees_of_freedom(term):
    """(df_hypothesis, df_error) of one term of a statsmodels mv_test result.

    The hypothesis degrees of freedom are the rank of the contrast L; the
    error degrees of freedom follow from Roy's row, whose denominator degrees
    of freedom statsmodels forms as df_error - max(p, q) + q.
    """
    q = int(np.linalg.matrix_rank(np.atleast_2d(term["contrast_L"])))
    roy = term["stat"].loc["Roy's greatest root"]
    e = int(round(float(roy["Den DF"]) + float(roy["Num DF"]) - q))
    return q, e


def roy_tests(mv_test_result, alpha=0.05):
    """Exact Roy tests for every term of a statsmodels multivariate test.

    Parameters
    ----------
    mv_test_result : statsmodels.multivariate.multivariate_ols.MultivariateTestResults
        The result of ``MANOVA(...).mv_test()`` (or of ``_MultivariateOLS``'s
        ``mv_test``), one entry per term with its H and E matrices.
    alpha : float, optional
        The significance level of the critical values.

    Returns
    -------
    pandas.DataFrame
        One row per term, indexed by the term's name, with the columns
        ``lambda`` and ``F bound p`` (statsmodels' "Roy's greatest root" and
        its p-value from an F bound, which understates the p-value), ``theta``,
        ``s``, ``m``, ``n``, ``exact p`` (the exact p-value) and
        ``critical theta`` (the exact critical value at level alpha).

    Examples
    --------
    With a data frame of responses y1, y2, y3 and a factor group (the README
    shows a complete session):

    >>> import gcrcrit
    >>> from statsmodels.multivariate.manova import MANOVA
    >>> fit = MANOVA.from_formula("y1 + y2 + y3 ~ group", data)  # doctest: +SKIP
    >>> gcrcrit.roy_tests(fit.mv_test())  # doctest: +SKIP
    """
    import pandas as pd

    rows = {}
    for name, term in mv_test_result.results.items():
        q, e = _degrees_of_freedom(term)
        result = roy_test(term["H"], term["E"], q, e, alpha)
        roy = term["stat"].loc["Roy's greatest root"]
        rows[name] = {
            "lambda": float(roy["Value"]),
            "F bound p": float(roy["Pr > F"]),
            "theta": result.theta,
            "s": result.s,
            "m": result.m,
            "n": result.n,
            "exact p": result.p_value,
            "critical theta": result.critical_value,
        }
    table = pd.DataFrame.from_dict(rows, orient="index")
    table.attrs["alpha"] = alpha
    return table
