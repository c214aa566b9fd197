"""Values of the distribution against the C++ library and against mpmath."""

import itertools

import numpy as np
import pytest

import gcrcrit
from conftest import reference_rows

QUANTITIES = ["cdf", "sf", "logcdf", "logsf", "pdf", "logpdf", "ppf", "isf"]


def test_array_values_are_the_library_values_point_by_point(library_values):
    # One broadcast call per quantity over a grid of parameters and points,
    # computed on several threads, must give the library's scalar values bit
    # for bit: any mix-up of parameters, points or threads shows here.
    s = np.array([1, 2, 3, 7])[:, None, None]
    m = np.array([-0.5, 0.0, 4.5])[None, :, None]
    n = np.array([0.5, 12.0])[None, None, :, None]
    x = np.array([0.0, 1e-3, 0.2, 0.55, 0.9, 1.0])
    root = gcrcrit.largest_root(s[..., None], m[..., None], n)
    grid = np.broadcast_arrays(s[..., None], m[..., None], n, x)
    for quantity in QUANTITIES:
        values = getattr(root, quantity)(x)
        assert values.shape == (4, 3, 2, 6)
        rows = [(quantity, int(a), float(b), float(c), float(d))
                for a, b, c, d in zip(*(g.ravel() for g in grid))]
        np.testing.assert_array_equal(values.ravel(), library_values(rows), err_msg=quantity)


# The method of each question in the reference table.
METHODS = {("d", None, False): "pdf", ("d", None, True): "logpdf",
           ("p", True, False): "cdf", ("p", False, False): "sf",
           ("p", True, True): "logcdf", ("p", False, True): "logsf",
           ("q", True, False): "ppf", ("q", False, False): "isf"}
SMALLEST = 1e-300


def _label(row):
    return "{question}-{lower_tail}-{log}-{s}-{m}-{n}-{argument!r}-{method}".format(**row)


REFERENCE_ROWS = list(reference_rows())


@pytest.mark.parametrize("row", REFERENCE_ROWS, ids=_label)
def test_values_match_mpmath(row):
    # Quantiles: the double nearest the true quantile, or its neighbour at a
    # midpoint.  Probabilities and densities of at least 1e-300 (smaller ones
    # are checked through their logarithms): the enclosure holds the
    # reference and is narrower than 1e-15 relative.  Logarithms: the
    # enclosure holds the reference, and the value lies within 1e-15 relative
    # for a probability's, within 1e-15 max(1, |log|) for the density's.
    quantity = METHODS[row["question"], row["lower_tail"], row["log"]]
    root = gcrcrit.largest_root(row["s"], row["m"], row["n"])
    value, lower, upper = root.certified(quantity, row["argument"])
    expected = row["value"]
    if row["question"] == "q":
        assert abs(value - expected) <= np.spacing(expected)
        return
    if not row["log"] and expected < SMALLEST:
        return
    assert lower <= expected <= upper
    density_log = row["log"] and row["question"] == "d"
    scale = max(1.0, abs(expected)) if density_log else abs(expected)
    assert abs(value - expected) <= 1e-15 * scale
    if not row["log"]:
        assert upper - lower <= 1e-15 * expected

