"""The scipy.stats form of the largest root: scipy's generic methods on the
certified distribution functions."""

import csv
import pathlib
import warnings

import numpy as np
import pytest
from scipy import stats

import gcrcrit

MOMENTS = pathlib.Path(__file__).parent / "data" / "moments.csv"
# scipy integrates the moments by QUADPACK with its default tolerances,
# epsabs = epsrel = 1.49e-8.
QUADRATURE_TOLERANCE = 1.5e-8


def reference_moments():
    with MOMENTS.open() as data:
        rows = list(csv.DictReader(data))
    laws = {}
    for row in rows:
        law = (int(row["s"]), float(row["m"]), float(row["n"]))
        laws.setdefault(law, {})[int(row["order"])] = float(row["moment"])
    return sorted(laws.items())


@pytest.mark.parametrize("s, m, n", [(2, 0, 1), (3, 1.5, 10), (5, 0.5, 5.5)])
def test_distribution_functions_are_the_certified_values(s, m, n):
    root = gcrcrit.largest_root(s, m, n)
    frozen = root.to_scipy()
    x = np.linspace(0.05, 0.95, 7)
    levels = np.array([1e-10, 0.05, 0.5, 0.99])
    for method, argument in [("cdf", x), ("sf", x), ("logcdf", x), ("logsf", x),
                             ("pdf", x), ("logpdf", x), ("ppf", levels), ("isf", levels)]:
        np.testing.assert_array_equal(getattr(frozen, method)(argument),
                                      getattr(root, method)(argument), err_msg=method)
    assert frozen.median() == root.ppf(0.5)
    assert frozen.interval(0.5) == (root.ppf(0.25), root.ppf(0.75))
    assert frozen.support() == (0.0, 1.0)


def test_support_location_scale_and_invalid_shapes():
    roy = gcrcrit.roy
    np.testing.assert_array_equal(roy.cdf([-0.5, 0.0, 1.0, 1.5], 2, 0, 1), [0, 0, 1, 1])
    np.testing.assert_array_equal(roy.pdf([-0.5, 1.5], 2, 0, 1), [0, 0])
    np.testing.assert_array_equal(roy.ppf([0, 1], 2, 0, 1), [0, 1])
    assert roy.cdf(2.0, 2, 0, 1, loc=1, scale=2) == 0.34375
    # Shapes broadcast as scipy's do; those out of range give NaN.
    np.testing.assert_array_equal(roy.cdf(0.5, [1, 2], 0, [1, 1]), [0.75, 0.34375])
    for s, m, n in [(2.5, 0, 1), (0, 0, 1), (2, -1, 1), (2, 0, -1), (2, np.inf, 1), (2.0**31, 0, 1)]:
        assert np.isnan(roy.cdf(0.5, s, m, n)), (s, m, n)


def test_declined_values_are_nan_with_the_warning():
    with pytest.warns(gcrcrit.DeclinedWarning):
        assert np.isnan(gcrcrit.roy.cdf(0.5, 200, 0, 1))


@pytest.mark.parametrize("law, moments", reference_moments(), ids=str)
def test_moments_match_integrals_of_the_distribution(law, moments):
    frozen = gcrcrit.largest_root(*law).to_scipy()
    first, second, third = moments[1], moments[2], moments[3]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert frozen.mean() == pytest.approx(first, rel=QUADRATURE_TOLERANCE)
        assert frozen.moment(2) == pytest.approx(second, rel=QUADRATURE_TOLERANCE)
        assert frozen.moment(3) == pytest.approx(third, rel=QUADRATURE_TOLERANCE)
        assert frozen.expect(lambda x: x**2) == pytest.approx(second, rel=QUADRATURE_TOLERANCE)
        mean, variance = frozen.stats("mv")
    # The variance, a difference of moments, to the tolerance of the larger.
    assert abs(variance - (second - first**2)) <= QUADRATURE_TOLERANCE * second
    assert mean == pytest.approx(first, rel=QUADRATURE_TOLERANCE)


@pytest.mark.parametrize("s, m, n", [(1, 2.5, 7.0), (3, -0.5, 16.0), (10, 0.5, 30.5)])
def test_random_draws_follow_the_certified_distribution(s, m, n):
    root = gcrcrit.largest_root(s, m, n)
    draws = root.rvs(size=100_000, random_state=np.random.default_rng(20270102))
    assert draws.shape == (100_000,)
    assert stats.kstest(draws, root.cdf).pvalue > 0.01


def test_random_draws_follow_scipys_conventions():
    root = gcrcrit.largest_root(3, 1.5, 10)
    seeded = root.rvs(size=(2, 3), random_state=np.random.default_rng(7))
    assert seeded.shape == (2, 3)
    np.testing.assert_array_equal(seeded, root.rvs(size=(2, 3), random_state=np.random.default_rng(7)))
    np.testing.assert_array_equal(
        seeded, root.to_scipy().rvs(size=(2, 3), random_state=np.random.default_rng(7)))
    # An int seeds a RandomState, as in scipy.stats.
    np.testing.assert_array_equal(root.rvs(size=4, random_state=5),
                                  root.rvs(size=4, random_state=np.random.RandomState(5)))
    assert isinstance(root.rvs(), float)
    # Parameters broadcast against size; each column is its own law.
    laws = gcrcrit.largest_root([1, 3], 0, [1, 5])
    assert laws.rvs().shape == (2,)
    columns = laws.rvs(size=(1000, 2), random_state=np.random.default_rng(3))
    assert columns[:, 0].mean() == pytest.approx(1 / 3, abs=0.03)  # Beta(1, 2)
    np.testing.assert_array_equal(
        columns, gcrcrit.roy.rvs([1, 3], 0, [1, 5], size=(1000, 2),
                                 random_state=np.random.default_rng(3)))
    with pytest.raises(ValueError, match="broadcast"):
        laws.rvs(size=3)
    with pytest.raises(TypeError, match="random_state"):
        root.rvs(random_state="seed")
