#pragma once
// NDTR: the standard normal distribution function and density.
//
// SYNOPSIS
//   void NDTR(double x, double& p, double& d);
//
// DESCRIPTION
//   P = Pr(Z <= x) and D = exp(-x^2/2) / sqrt(2 pi), by the rational
//   approximation of the upper tail by a polynomial of degree five in
//   t = 1/(1 + p|x|) (Abramowitz and Stegun 26.2.17), with the seven-digit
//   coefficients held at single precision; the lower tail of a negative x is
//   formed as 1 - (upper tail at |x|).  No refinement.
//
// ACCURACY
//   Against mpmath (tests/reference/accuracy_sweep.py):
//     quantity  domain         points  peak      median
//     P         -8 <= x <= 8     1601  2.23e-7   8.6e-9    absolute
//     D         -8 <= x <= 8     1601  2.84e-8   2.84e-8   relative
//   P's error is largest near x = 0, where P is 0.50000016; D's is the rounding
//   of 1/sqrt(2 pi) to single precision.
//
// ERROR MESSAGES
//   None: every double gives finite P and D.  Beyond |x| of about 38.6 the
//   density underflows to 0 and P is exactly 1 or 0.

namespace gcrcrit::probability {

void NDTR(double x, double& p, double& d);

}  // namespace gcrcrit::probability
