"""Properties of the distribution over random parameters, within the certified accuracy."""

import numpy as np
from hypothesis import given
from hypothesis import strategies as st

import gcrcrit

roots = st.integers(min_value=1, max_value=8)
shapes = st.floats(min_value=-0.9, max_value=30.0)
points = st.floats(min_value=0.02, max_value=0.98)


@given(roots, shapes, shapes, points)
def test_cdf_and_sf_add_up_to_one(s, m, n, x):
    root = gcrcrit.largest_root(s, m, n)
    cdf, sf = root.certified("cdf", x), root.certified("sf", x)
    # The true values add up to 1 exactly, so 1 lies in the sum of the enclosures.
    assert cdf.lower + sf.lower <= 1.0 + 2e-16 and 1.0 - 2e-16 <= cdf.upper + sf.upper


@given(roots, shapes, shapes, st.lists(points, min_size=2, max_size=6))
def test_cdf_is_monotone(s, m, n, xs):
    xs = np.sort(xs)
    _, lower, upper = gcrcrit.largest_root(s, m, n).certified("cdf", xs)
    # Enclosures of increasing true values: none lies wholly above a later one.
    assert np.all(lower[:-1] <= upper[1:])


@given(roots, shapes, shapes, points)
def test_quantiles_invert_the_tails(s, m, n, x):
    # ppf returns the double nearest the quantile of its argument; the true
    # cdf(x) lies in the enclosure, so x lies between the quantiles of its ends
    # (each within half a spacing of the double it returns).  The enclosure of
    # a probability lies within [0, 1] itself, so its ends are levels.
    root = gcrcrit.largest_root(s, m, n)
    slack = np.spacing(x)
    for tail, inverse, increasing in (("cdf", root.ppf, True), ("sf", root.isf, False)):
        value, lower, upper = root.certified(tail, x)
        assert 0.0 <= lower <= value <= upper <= 1.0, (tail, value, lower, upper)
        low_end, high_end = inverse([lower, upper]) if increasing else inverse([upper, lower])
        assert low_end - slack <= x <= high_end + slack, (tail, value, lower, upper)
        assert low_end - slack <= inverse(value) <= high_end + slack
