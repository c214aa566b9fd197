#pragma once
// DLGAM, ALGAMI, DLOGG: the natural logarithm of the gamma function.
//
// SYNOPSIS
//   void DLGAM(double x, double& result, std::int32_t& error);
//   double ALGAMI(double x);
//   double DLOGG(double x);
//
// DESCRIPTION
//   ln Gamma(x) for positive x.  Both routines shift the argument upward with
//   Gamma(x + 1) = x Gamma(x) until it exceeds a threshold y0, apply Stirling's
//   series with four correction terms,
//     ln Gamma(y) = (y - 1/2) ln y - y + ln sqrt(2 pi)
//                   + 1/(12 y) - 1/(360 y^3) + 1/(1260 y^5) - 1/(1680 y^7),
//   and subtract the logarithm of the shift product.
//   DLGAM   the library's main routine: y0 = 18, seventeen-digit coefficients,
//           ln sqrt(2 pi) held at single precision, so that its results lie
//           1.5634e-8 below ln Gamma(x).  Above 1e10 it returns x (ln x - 1).
//   ALGAMI  DLGAM as a one-argument function.
//   DLOGG   a second, self-contained routine: y0 = 13 and six-digit constants, so
//           that its results lie about 4.6e-7 above ln Gamma(x) and about 4.8e-7
//           above DLGAM's.  No large-argument formula.
//   The two routines are deliberately distinct: each caller depends on the
//   rounding of the one it uses.
//
// ACCURACY
//   Against mpmath (tests/reference/accuracy_sweep.py); absolute error unless
//   marked relative:
//     routine  domain             points  peak      median
//     DLGAM    1e-9 < x <= 18       1000  1.56e-8   1.56e-8
//     DLGAM    18 < x <= 1e10        400  4.7e-10   3.1e-15   relative
//     DLGAM    1e10 < x < 1e70       300  4.8e-11   5.5e-17   relative
//     DLOGG    1e-6 <= x <= 1e4      800  4.67e-7   4.64e-7
//   Apart from DLGAM's constant offset and DLOGG's six-digit constants, the error
//   is a few units in the last place of the result.
//
// ERROR MESSAGES
//   DLGAM   error = 0 on success; -1 with result -1e75 for x <= 1e-9 (zero and
//           negative arguments included); +1 with result +1e75 for x >= 1e70 or x
//           not a number.
//   ALGAMI  returns DLGAM's result, a sentinel included, and drops the indicator.
//   DLOGG   not-a-number for an argument that is not positive (zero, negative,
//           not a number); the F distribution passes halves of its degrees of
//           freedom.

#include <cstdint>

namespace gcrcrit::probability {

void DLGAM(double x, double& result, std::int32_t& error);
double ALGAMI(double x);
double DLOGG(double x);

namespace detail {

// DLOGG(x) - ln Gamma(x), the error of DLOGG's six-digit constants, without
// forming either log-gamma value: Stirling's series at DLOGG's shifted argument
// with the differences of the constants and the terms in 1/y^9 ... 1/y^13 that
// DLOGG leaves out, exact to about 1e-17.  About +4.67e-7 for large x; not a
// number for x not above 0.  The F distribution uses it to complement its tail
// with the same error as the series form carries.
double dlogg_excess(double x);

}  // namespace detail

}  // namespace gcrcrit::probability
