#pragma once
// CDTR: the chi-square distribution function and density.
//
// SYNOPSIS
//   void CDTR(double x, double nu, double& p, double& d, std::int32_t& error);
//
// DESCRIPTION
//   P = Pr(chi2_nu <= x) = P(nu/2, x/2), the regularized lower incomplete gamma
//   function, and the density D = x^(nu/2 - 1) e^(-x/2) / (2^(nu/2) Gamma(nu/2)),
//   for nu (real) degrees of freedom and x >= 0.  Method, by the arguments:
//    - x <= 1e-8: P = 0; x > 1e6: P = 1, D = 0.
//    - nu > 1000: the Wilson-Hilferty cube-root transformation and NDTR.
//    - nu <= 1000 and x > 2000: P = 1.
//    - otherwise, with nu/2 = K + f (K whole, f in [0, 1), f <= 1e-08 taken as 0),
//      the base probability P(f + 1, x/2) comes in closed form (f = 0), from the
//      alternating power series (x <= 10) or from a 25-node trapezoidal rule with
//      an Euler-Maclaurin end correction (x > 10); the recurrence in steps of one
//      in the parameter then moves down to nu/2 (nu < 2) or up to it (nu >= 4).
//   Log-gamma values come from DLGAM.  D and the base probability are rounded to
//   single precision, and D is formed with ln 2 at single precision, which puts it
//   a factor exp(-(nu/2) 1.9e-9) low; D is 1e35 where the density is infinite and
//   0 where it underflows.  Results within 1e-8 of 0 or 1 are returned as exactly
//   0 or 1, and results outside [0, 1] by at most 1e-7 as the end they passed.
//
// ACCURACY
//   Against mpmath (tests/reference/accuracy_sweep.py); absolute error of P,
//   relative error of D:
//     method               domain                 points  peak      median
//     series, recurrence   x <= 10, nu <= 1000       420  4.17e-7   3.1e-12
//     trapezoid, recurr.   10 < x <= 2000            420  6.70e-8   4.9e-29
//     Wilson-Hilferty      1000 < nu <= 2e5          205  1.05e-5   5.7e-9
//     D                    nu <= 1000                192  9.54e-7   2.4e-8
//   D's error is mostly the single-precision ln 2, (nu/2) 1.9e-9 relative; it is
//   measured where the density lies in the single-precision normal range.
//
// ERROR MESSAGES
//   error = 0 on success; -1 with P = D = -1e35 for nu < 0.49999, nu > 200000 or
//   x < 0; +1 with P = 1e35 (D as computed) when the series does not converge in
//   28 terms or its sum is not positive, or when the result lies outside [0, 1]
//   by more than 1e-7.  (1e35 is taken at single precision.)

#include <cstdint>

namespace gcrcrit::probability {

void CDTR(double x, double nu, double& p, double& d, std::int32_t& error);

}  // namespace gcrcrit::probability
