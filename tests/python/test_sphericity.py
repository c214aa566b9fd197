"""The largest-eigenvalue test of sphericity on data matrices."""

import doctest

import numpy as np
import pytest

import gcrcrit
import gcrcrit._sphericity

# Orthogonal columns of norm 5, so X^T X = 25 I: l_1 = 25 without centring.
ORTHOGONAL = np.array([[3.0, 4.0], [4.0, -3.0]])

# Columns with mean zero (and not orthogonal), to shift and centre again.
CENTRED = np.array([[1.0, 2.0, 0.5],
                    [-2.0, 1.0, 1.5],
                    [0.5, -4.0, -1.0],
                    [0.5, 1.0, -1.0]])


@pytest.mark.parametrize("X, statistic, df, p", [
    (np.diag([6.0, 2.0, 1.0]), 36.0, 3, 3),
    (ORTHOGONAL, 25.0, 2, 2),
    (np.array([[1.0, 2.0, 2.0]]), 9.0, 1, 3),    # one row, more variables than df
])
def test_the_statistic_is_the_largest_eigenvalue_and_the_values_its_laws(X, statistic, df, p):
    result = gcrcrit.sphericity_test(X, centre=False, alpha=0.01)
    assert result.statistic == pytest.approx(statistic, rel=1e-14)
    assert (result.df, result.p) == (df, p)
    law = gcrcrit.wishart_max(p=p, n=df)
    assert result.pvalue == law.sf(result.statistic)
    assert result.critical_value == law.isf(0.01)
    assert result.reject == (result.pvalue < 0.01)


def test_centring_subtracts_the_means_and_takes_one_degree_of_freedom():
    shifted = CENTRED + np.array([10.0, -3.0, 250.0])
    centred = gcrcrit.sphericity_test(shifted, centre=True)
    raw = gcrcrit.sphericity_test(CENTRED, centre=False)
    assert centred.statistic == pytest.approx(raw.statistic, rel=1e-12)
    assert (centred.df, raw.df) == (3, 4)
    assert centred.pvalue == gcrcrit.wishart_max(p=3, n=3).sf(centred.statistic)
    assert centred.pvalue < raw.pvalue            # one degree of freedom fewer


def test_the_variance_scales_the_statistic_not_the_p_value():
    X = np.random.default_rng(7).standard_normal((25, 4))
    unit = gcrcrit.sphericity_test(X)
    scaled = gcrcrit.sphericity_test(3.0 * X, sigma2=9.0)
    assert scaled.statistic == pytest.approx(9.0 * unit.statistic, rel=1e-13)
    assert scaled.pvalue == pytest.approx(unit.pvalue, rel=1e-12)
    assert scaled.critical_value == pytest.approx(9.0 * unit.critical_value, rel=1e-12)


def test_the_critical_value_is_where_the_p_value_reaches_the_level():
    result = gcrcrit.sphericity_test(CENTRED, alpha=0.05)
    assert result.distribution.sf(result.critical_value) == pytest.approx(0.05, rel=1e-12)


@pytest.mark.parametrize("X, options, message", [
    ([[1.0, np.nan], [2.0, 3.0]], {}, "finite"),
    ([[1.0, np.inf], [2.0, 3.0]], {"centre": False}, "finite"),
    ([[1.0, 2.0]], {}, "at least 2 rows when centred"),
    (np.zeros((0, 2)), {"centre": False}, "at least 1 row"),
    ([1.0, 2.0, 3.0], {}, "n x p matrix"),
    (np.zeros((3, 0)), {}, "n x p matrix"),
    (CENTRED, {"sigma2": 0.0}, "sigma2"),
    (CENTRED, {"sigma2": -1.0}, "sigma2"),
    (CENTRED, {"sigma2": np.nan}, "sigma2"),
    (CENTRED, {"alpha": 1.0}, "alpha"),
])
def test_bad_input_is_refused_by_name(X, options, message):
    with pytest.raises(ValueError, match=message):
        gcrcrit.sphericity_test(X, **options)


def test_the_docstring_example_runs():
    results = doctest.testmod(gcrcrit._sphericity, globs={},
                              optionflags=doctest.NORMALIZE_WHITESPACE)
    assert results.failed == 0 and results.attempted > 0
