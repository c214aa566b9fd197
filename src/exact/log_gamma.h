#pragma once
// Certified log Gamma(z) for balls of positive reals.
//
// SYNOPSIS
//   log_gamma(result, z, prec)
//
// DESCRIPTION
//   For every point of the ball z (z > 0) the ball `result` contains
//   ln Gamma(z).  Where the lower end of z is large enough for the precision,
//   by Stirling's series (DLMF 5.11.1)
//     ln Gamma(z) = (z - 1/2) ln z - z + ln sqrt(2 pi)
//                   + sum_(k=1..K-1) B_2k / (2k (2k-1) z^(2k-1)) + R_K(z),
//   with |R_K(z)| at most the first term left out, B_2K / (2K (2K-1) z^(2K-1)),
//   for real z > 0 (DLMF 5.11(ii)); K <= 12 is the least that puts that bound
//   below 2^-(prec + 4).  Elsewhere (small z, or a precision beyond twelve terms)
//   by Arb's arb_lgamma.  The normalising constants and complete beta functions
//   take a handful of log-gammas of large shapes each: the series needs one
//   logarithm and a few products where Arb's general routine takes several times
//   as long.
//
// ACCURACY
//   Ball arithmetic: the radius covers the rounding and the remainder bound,
//   an absolute error of some 2^-prec |ln Gamma(z)| or 2^-(prec + 4), whichever
//   is larger.
//
// ERROR MESSAGES
//   None: a ball z that is not positive goes to arb_lgamma, which gives an
//   indeterminate ball where ln Gamma is not defined.

#include "exact/ball.h"

namespace gcrcrit::exact {

void log_gamma(Ball& result, const Ball& z, slong prec);

}  // namespace gcrcrit::exact
