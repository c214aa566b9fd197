"""Roy's largest-root test with the exact distribution, from matrices or statsmodels."""

import dataclasses

import numpy as np

from . import _core
from ._distribution import _warn_declined, _whole, get_num_threads, largest_root

__all__ = ["RoyTest", "roy_test", "roy_tests"]


@dataclasses.dataclass(frozen=True)
class RoyTest:
    """The result of Roy's largest-root test with its exact distribution.

    Attributes
    ----------
    statistic : float
        The largest root theta, the largest eigenvalue of (H + E)^-1 H, in
        [0, 1); also `theta`.
    pvalue : float
        The exact p-value, P(theta_1 > theta) under the hypothesis; also
        `p_value`.
    lambda_ : float
        The largest eigenvalue of E^-1 H, theta / (1 - theta): the statistic
        that statsmodels and SAS print as "Roy's greatest root".
    s : int
        The number of roots, min(p, df_hypothesis).
    m, n : float
        The shape parameters, (abs(p - df_hypothesis) - 1) / 2 and
        (df_error - p - 1) / 2.
    alpha : float
        The significance level of `critical_value`.
    critical_value : float
        The critical theta at level alpha: the test rejects when theta exceeds it.
    distribution : largest_root
        The distribution of the largest root under the hypothesis.
    """

    statistic: float
    pvalue: float
    lambda_: float
    s: int
    m: float
    n: float
    alpha: float
    critical_value: float
    distribution: largest_root

    @property
    def theta(self):
        """The largest root, `statistic`."""
        return self.statistic

    @property
    def p_value(self):
        """The exact p-value, `pvalue`."""
        return self.pvalue

    @property
    def reject(self):
        """Whether the hypothesis is rejected at level alpha (theta > critical_value)."""
        return bool(self.statistic > self.critical_value)


def _sscp(matrix, name):
    """A square matrix of sums of squares and products as a float array; the
    library checks its entries (finite, symmetric, E positive definite)."""
    matrix = np.asarray(matrix, dtype=float)
    if matrix.ndim != 2 or matrix.shape[0] != matrix.shape[1] or matrix.shape[0] == 0:
        raise ValueError(f"{name} must be a square matrix, got shape {matrix.shape}")
    return matrix


def _certified(value):
    """A value of the library's Roy test as a float, NaN with a warning where
    the engine declined it."""
    _warn_declined(np.array([value[3]], dtype=np.uint8))
    return value[0]


# The library names the degrees of freedom of a design q and e.
_DEGREES_OF_FREEDOM = {"q": "df_hypothesis", "e": "df_error"}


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
        The statistic theta and its exact p-value (`statistic` and `pvalue`,
        as scipy's tests name them), lambda_, s, m, n and the critical value.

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
    >>> round(result.pvalue, 6), round(result.critical_value, 6), result.reject
    (0.042105, 0.416375, True)
    """
    H = _sscp(H, "H")
    E = _sscp(E, "E")
    if H.shape != E.shape:
        raise ValueError(f"H and E must have one shape, got {H.shape} and {E.shape}")
    alpha = float(alpha)
    if not 0.0 < alpha < 1.0:
        raise ValueError(f"alpha must lie in (0, 1), got {alpha}")
    q = _whole(df_hypothesis, "df_hypothesis")
    e = _whole(df_error, "df_error")
    try:
        test = _core.roy_test(H, E, H.shape[0], q, e, alpha, get_num_threads())
    except ValueError as error:
        name, _, rest = str(error).partition(" ")
        raise ValueError(f"{_DEGREES_OF_FREEDOM.get(name, name)} {rest}") from None
    distribution = largest_root(test["s"], test["m"], test["n"])
    return RoyTest(
        statistic=test["theta"],
        pvalue=_certified(test["p_value"]),
        lambda_=test["lambda"],
        s=test["s"],
        m=test["m"],
        n=test["n"],
        alpha=alpha,
        critical_value=_certified(test["critical"]),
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
        ``lambda`` and ``f_bound_pvalue`` (statsmodels' "Roy's greatest root"
        and its p-value from an F bound, which understates the p-value),
        ``theta``, ``s``, ``m``, ``n``, ``pvalue`` (the exact p-value) and
        ``critical_theta`` (the exact critical value at level alpha).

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
            "f_bound_pvalue": float(roy["Pr > F"]),
            "theta": result.theta,
            "s": result.s,
            "m": result.m,
            "n": result.n,
            "pvalue": result.pvalue,
            "critical_theta": result.critical_value,
        }
    table = pd.DataFrame.from_dict(rows, orient="index")
    table.attrs["alpha"] = alpha
    return table
