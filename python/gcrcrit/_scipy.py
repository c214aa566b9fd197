"""Roy's largest root as a scipy.stats continuous distribution.

`roy` is an `rv_continuous` with the shapes s, m and n whose cdf, sf, ppf,
isf, pdf and their logarithms are the certified values of `largest_root`, so
that scipy's generic methods (mean, var, median, interval, moment, expect,
stats, entropy) work on the exact distribution.  The moments are integrals
that scipy computes by quadrature of the certified density, to its
quadrature's tolerance; the values of the distribution functions are those
of `largest_root`, bit for bit.
"""

import numpy as np
from scipy import stats

from ._distribution import largest_root

__all__ = ["roy", "roy_gen"]

_MAX_ROOTS = np.iinfo(np.int32).max


# The methods that scipy's generic ones call, each answered by largest_root.
_CERTIFIED_METHODS = ("cdf", "sf", "logcdf", "logsf", "pdf", "logpdf", "ppf", "isf")


def _certified(method):
    def evaluate(self, argument, s, m, n):
        return getattr(largest_root(s, m, n), method)(argument)

    evaluate.__name__ = evaluate.__qualname__ = f"_{method}"
    return evaluate


class roy_gen(stats.rv_continuous):
    """The exact distribution of Roy's largest root, theta_1, on [0, 1].

    The shapes are s, the number of roots (a whole number of at least 1),
    and m, n > -1, as for `gcrcrit.largest_root`; loc and scale are scipy's.
    A value the engine cannot certify is NaN, with a
    `gcrcrit.DeclinedWarning`.
    """

    def _argcheck(self, s, m, n):
        s, m, n = np.asarray(s, float), np.asarray(m, float), np.asarray(n, float)
        # s as the library's count of roots holds it (beyond 150 it declines).
        whole = np.isfinite(s) & (s == np.floor(s)) & (s >= 1) & (s <= _MAX_ROOTS)
        return whole & np.isfinite(m) & (m > -1) & np.isfinite(n) & (n > -1)

    def _rvs(self, s, m, n, size=None, random_state=None):
        # The library's sampler, exact in law, on the generator's uniforms.
        return largest_root(s, m, n).rvs(size=size, random_state=random_state)


for _method in _CERTIFIED_METHODS:
    setattr(roy_gen, f"_{_method}", _certified(_method))

roy = roy_gen(a=0.0, b=1.0, name="roy", shapes="s, m, n")
