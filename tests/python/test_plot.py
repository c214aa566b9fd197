"""The plot: its legend covers neither the critical value nor the observed statistic."""

import matplotlib
import numpy as np
import pytest

import gcrcrit

matplotlib.use("Agg")


@pytest.mark.parametrize(
    "parameters, observed",
    [
        ((2, 10, 1), None),        # the density next to 1, the critical line at the right edge
        ((2, 10, 1), 0.97),        # and the observed line beside it
        ((2, 0, 200), None),       # the density next to 0
        ((3, -0.5, 16), 0.2708),   # the README's example
        ((3, -0.5, 16), 0.2),      # lines on both sides of the middle
    ],
)
def test_the_legend_leaves_the_vertical_lines_visible(parameters, observed):
    ax = gcrcrit.largest_root(*parameters).plot(alpha=0.05, observed=observed)
    figure = ax.figure
    figure.canvas.draw()
    legend = ax.get_legend().get_window_extent()
    axes = ax.get_window_extent()
    verticals = [line for line in ax.get_lines() if np.ptp(line.get_xdata()) == 0]
    assert len(verticals) == (1 if observed is None else 2)
    for line in verticals:
        x = ax.transData.transform((line.get_xdata()[0], 0.0))[0]
        inside_axes = legend.y0 < axes.y1 and legend.x0 < axes.x1
        assert not (inside_axes and legend.x0 <= x <= legend.x1), line.get_label()
    matplotlib.pyplot.close(figure)
