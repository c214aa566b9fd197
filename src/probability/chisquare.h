#pragma once
// CDTR: the chi-square distribution with nu degrees of freedom (nu real) at x >= 0:
// the probability P = Pr(chi2_nu <= x) = P(nu/2, x/2), the regularized lower
// incomplete gamma function, the density
// D = x^(nu/2 - 1) e^(-x/2) / (2^(nu/2) Gamma(nu/2)), and an error indicator.
//
// Method, by the arguments:
//  - x <= 1e-8: P = 0; x > 1e6: P = 1, D = 0.
//  - nu > 1000: the Wilson-Hilferty cube-root transformation and NDTR (good to
//    about 3e-6 just above 1000).
//  - nu <= 1000 and x > 2000: P = 1.
//  - otherwise, with nu/2 = K + f (K whole, f in [0, 1), f <= 1e-08 taken as 0),
//    the base probability P(f + 1, x/2) comes in closed form (f = 0), from the
//    alternating power series (x <= 10) or from a 25-node trapezoidal rule with an
//    Euler-Maclaurin end correction (x > 10); the recurrence in steps of one in
//    the parameter then moves down to nu/2 (nu < 2) or up to it (nu >= 4).
//    Agrees with the exact distribution to about 5e-7.
// Log-gamma values come from DLGAM.  D and the base probability are rounded to
// single precision; D is 1e35 where the density is infinite and 0 where it
// underflows.  Results within 1e-8 of 0 or 1 are returned as exactly 0 or 1, and
// results outside [0, 1] by at most 1e-7 as the end they passed.
//
// Error indicator: 0 on success; -1 with P = D = -1e35 for nu < 0.49999,
// nu > 200000 or x < 0; +1 with P = 1e35 (D as computed) when the series does not
// converge in 28 terms or its sum is not positive, or when the result lies
// outside [0, 1] by more than 1e-7.

#include <cstdint>

namespace gcrcrit::probability {

void CDTR(double x, double nu, double& p, double& d, std::int32_t& error);

}  // namespace gcrcrit::probability
