"""The density of the largest root with a test's critical value, drawn with matplotlib."""

import numpy as np

# The plotted range: the central 1 - 2 * _TAIL of the distribution, widened to
# show the critical value and the observed statistic.
_TAIL = 5e-4
_POINTS = 400
# Room above the density's peak for the legend.
_HEADROOM = 1.45
# Where the legend may go, in order, inside the axes; beside them when each of
# these would cover a vertical line (the critical value, the observed one).
_LEGEND_CORNERS = ("upper right", "upper left", "upper center")
_LEGEND_STYLE = {"framealpha": 1.0, "fontsize": "small"}


def plot_density(distribution, alpha, observed, ax):
    """Draw `distribution`'s density, its level-alpha rejection region and `observed`."""
    if np.ndim(distribution.s) or np.ndim(distribution.m) or np.ndim(distribution.n):
        raise ValueError("plot draws one distribution: s, m and n must be scalars")
    alpha = float(alpha)
    if not 0.0 < alpha < 1.0:
        raise ValueError(f"alpha must lie in (0, 1), got {alpha}")
    if ax is None:
        import matplotlib.pyplot as plt

        _, ax = plt.subplots(figsize=(7, 4), layout="constrained")

    critical = float(distribution.isf(alpha))
    ends = [float(distribution.ppf(_TAIL)), float(distribution.isf(_TAIL)), critical]
    if observed is not None:
        observed = float(observed)
        ends.append(observed)
    low, high = min(ends), max(ends)
    margin = 0.05 * (high - low)
    x = np.linspace(max(low - margin, 0.0), min(high + margin, 1.0), _POINTS)
    x = np.union1d(x, [critical])
    density = distribution.pdf(x)

    ax.plot(x, density, color="C0", label="density of the largest root")
    ax.fill_between(
        x, density, where=x >= critical, color="C3", alpha=0.35,
        label=f"rejection region, alpha = {alpha:g}",
    )
    ax.axvline(critical, color="C3", linestyle="--", label=f"critical value {critical:.5f}")
    if observed is not None:
        p_value = float(distribution.sf(observed))
        ax.axvline(observed, color="k", label=f"observed {observed:.4g}, exact p = {p_value:.3g}")
    ax.set_xlim(x[0], x[-1])
    finite = density[np.isfinite(density)]
    ax.set_ylim(0.0, _HEADROOM * finite.max() if finite.size and finite.max() > 0 else 1.0)
    ax.set_xlabel(r"largest root $\theta_1$")
    ax.set_ylabel("density")
    ax.set_title(
        f"Largest root, s = {distribution.s}, m = {distribution.m:g}, n = {distribution.n:g}"
    )
    _place_legend(ax, [critical] if observed is None else [critical, observed])
    return ax


def _place_legend(ax, marks):
    """A legend in the first corner where it covers none of the vertical lines
    at `marks`, else beside the axes."""
    renderer = ax.figure.canvas.get_renderer()
    low, high = ax.get_xlim()
    for corner in _LEGEND_CORNERS:
        legend = ax.legend(loc=corner, **_LEGEND_STYLE)
        box = legend.get_window_extent(renderer).transformed(ax.transAxes.inverted())
        if not any(box.x0 <= (mark - low) / (high - low) <= box.x1 for mark in marks):
            return legend
    return ax.legend(loc="upper left", bbox_to_anchor=(1.02, 1.0), borderaxespad=0.0,
                     **_LEGEND_STYLE)
