"""scipy.stats conventions: shapes, the ends of the support, errors and declines."""

import warnings

import numpy as np
import pytest
import scipy.stats

import gcrcrit

METHODS = ["cdf", "sf", "logcdf", "logsf", "pdf", "logpdf", "ppf", "isf"]


@pytest.mark.parametrize(
    "s, m, n, x, shape",
    [
        (2, 0.0, 1.0, 0.5, ()),
        (2, 0.0, 1.0, [0.5], (1,)),
        (2, 0.0, 1.0, [[0.1, 0.5, 0.9]], (1, 3)),
        ([1, 2, 3], 0.0, 1.0, 0.5, (3,)),
        ([1, 2, 3], [[0.0], [2.5]], 1.0, 0.5, (2, 3)),
        ([1, 2], 0.0, [[1.0], [4.0], [9.5]], [[[0.2]], [[0.7]]], (2, 3, 2)),
        (2, 0.0, 1.0, np.empty((0, 4)), (0, 4)),
    ],
)
def test_results_take_the_broadcast_shape_and_the_pointwise_values(s, m, n, x, shape):
    root = gcrcrit.largest_root(s, m, n)
    grid = np.broadcast_arrays(np.asarray(s), np.asarray(m, float), np.asarray(n, float),
                               np.asarray(x, float))
    for method in ("cdf", "isf"):
        values = getattr(root, method)(x)
        assert np.shape(values) == shape and np.asarray(values).dtype == np.float64
        pointwise = [getattr(gcrcrit.largest_root(int(a), b, c), method)(d)
                     for a, b, c, d in zip(*(g.ravel() for g in grid))]
        np.testing.assert_array_equal(np.ravel(values), pointwise)


def test_a_scalar_argument_gives_a_numpy_float():
    value = gcrcrit.largest_root(2, 0, 1).cdf(0.5)
    assert isinstance(value, np.float64) and value == 0.34375


def test_the_ends_follow_scipy():
    # With one root the largest root is beta(m + 1, n + 1): every method must
    # give what scipy gives at and beyond the ends of the support and of [0, 1].
    # m and n above 0 keep the density finite (and 0) at both ends.
    m, n = 0.5, 2.0
    ours, theirs = gcrcrit.largest_root(1, m, n), scipy.stats.beta(m + 1, n + 1)
    points = [-np.inf, -1.0, 0.0, 1.0, 2.0, np.inf, np.nan]
    levels = [-0.5, 0.0, 1.0, 1.5, np.nan]
    with warnings.catch_warnings():
        warnings.simplefilter("error", gcrcrit.DeclinedWarning)
        for method in METHODS:
            arguments = levels if method in ("ppf", "isf") else points
            np.testing.assert_array_equal(getattr(ours, method)(arguments),
                                          getattr(theirs, method)(arguments), err_msg=method)


def test_support():
    assert gcrcrit.largest_root(3, 1, 1).support() == (0.0, 1.0)


@pytest.mark.parametrize(
    "make, parameter",
    [
        (lambda: gcrcrit.largest_root(0, 0, 1), "s"),
        (lambda: gcrcrit.largest_root(2.5, 0, 1), "s"),
        (lambda: gcrcrit.largest_root(2**40, 0, 1), "s"),
        (lambda: gcrcrit.largest_root(1e300, 0, 1), "s"),
        (lambda: gcrcrit.largest_root([2, 2**31], 0, 1), "s"),
        (lambda: gcrcrit.largest_root(-(2**31) - 1, 0, 1), "s"),
        (lambda: gcrcrit.largest_root(2, -1, 1), "m"),
        (lambda: gcrcrit.largest_root(2, np.nan, 1), "m"),
        (lambda: gcrcrit.largest_root(2, 0, np.inf), "n"),
        (lambda: gcrcrit.largest_root([2, 3], 0, [1, -2]), "n"),
        (lambda: gcrcrit.largest_root([2, 3], 0, [1, 2, 3]), "broadcast: s"),
        (lambda: gcrcrit.largest_root.from_design(0, 2, 10), "p"),
        (lambda: gcrcrit.largest_root.from_design(3, 0, 10), "q"),
        (lambda: gcrcrit.largest_root.from_design(3, 2, 2), "e"),
        (lambda: gcrcrit.largest_root.from_design(3, 2.5, 20), "q"),
        (lambda: gcrcrit.largest_root.from_cca(3, 2, 5), "nobs"),
        (lambda: gcrcrit.largest_root.from_design(2**62, 3, 2**63), "e"),
        (lambda: gcrcrit.largest_root.from_cca(3, 2, -(2**63) - 1), "nobs"),
        (lambda: gcrcrit.largest_root([2, 3], 0, 1).isf([0.1, 0.2, 0.3]), "broadcast: .* q"),
        (lambda: gcrcrit.largest_root(2, 0, 1).certified("median", 0.5), "quantity"),
        (lambda: gcrcrit.set_num_threads(0), "count"),
        (lambda: gcrcrit.set_num_threads(1025), "count"),
        (lambda: gcrcrit.set_num_threads(10**6), "count"),
        (lambda: gcrcrit.set_evaluation_threads(0), "count"),
        (lambda: gcrcrit.set_evaluation_threads(65), "count"),
        (lambda: gcrcrit.set_evaluation_threads(2**40), "count"),
    ],
)
def test_invalid_parameters_raise_value_error_naming_them(make, parameter):
    with pytest.raises(ValueError, match=rf"\b{parameter}\b"):
        make()


ROOT = gcrcrit.largest_root(2, 0, 1)


@pytest.mark.parametrize(
    "make, parameter",
    [
        # arguments that numpy would convert, dropping or inventing a value
        (lambda: ROOT.cdf(0.5 + 0.25j), "x"),
        (lambda: ROOT.sf(np.array([0.5, 0.7], dtype=complex)), "x"),
        (lambda: ROOT.cdf(None), "x"),
        (lambda: ROOT.cdf([0.5, None]), "x"),
        (lambda: ROOT.pdf(np.array([0.5], dtype=object)), "x"),
        (lambda: ROOT.cdf(np.datetime64("2020-01-01")), "x"),
        (lambda: ROOT.cdf(np.array([1, 2], dtype="timedelta64[s]")), "x"),
        (lambda: ROOT.cdf("0.5"), "x"),
        (lambda: ROOT.isf([0.05, "half"]), "q"),
        (lambda: ROOT.certified("sf", "0.5"), "x"),
        # parameters
        (lambda: gcrcrit.largest_root("2", 0, 1), "s"),
        (lambda: gcrcrit.largest_root(True, 0, 1), "s"),
        (lambda: gcrcrit.largest_root(2, 1j, 1), "m"),
        (lambda: gcrcrit.largest_root(2, 0, None), "n"),
        (lambda: gcrcrit.largest_root.from_design(3, "3", 36), "q"),
        (lambda: gcrcrit.largest_root.from_cca(3, 2, None), "nobs"),
        # thread counts, which would be truncated or parsed
        (lambda: gcrcrit.set_num_threads("4"), "count"),
        (lambda: gcrcrit.set_num_threads(2.7), "count"),
        (lambda: gcrcrit.set_evaluation_threads(2.0), "count"),
    ],
)
def test_what_is_not_a_real_number_raises_type_error_naming_it(make, parameter):
    with pytest.raises(TypeError, match=rf"\b{parameter}\b"):
        make()


def test_declined_values_are_nan_with_a_warning():
    # s above 150 lies beyond the engine's domain, up to the largest int:
    # NaN there, values elsewhere.
    root = gcrcrit.largest_root([2, 151, 2, 2**31 - 1], 0, 1)
    with pytest.warns(gcrcrit.DeclinedWarning, match="2 of 4 values declined"):
        values = root.cdf(0.5)
    assert values[0] == values[2] == 0.34375 and np.isnan(values[1]) and np.isnan(values[3])
    with pytest.warns(gcrcrit.DeclinedWarning):
        enclosure = root.certified("sf", 0.5)
    assert np.isnan(enclosure.lower[1]) and np.isnan(enclosure.upper[1])


def test_repr_shows_the_parameters():
    assert repr(gcrcrit.largest_root.from_design(3, 3, 36)) == "largest_root(s=3, m=-0.5, n=16.0)"
