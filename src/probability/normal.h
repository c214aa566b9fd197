#pragma once
// NDTR: the standard normal distribution function P = Pr(Z <= x) and the density
// D = exp(-x^2/2) / sqrt(2 pi).
//
// Method: the rational approximation of the upper tail by a polynomial of degree
// five in t = 1/(1 + p|x|) (Abramowitz and Stegun 26.2.17), with the seven-digit
// coefficients held at single precision; the lower tail of a negative x is formed
// as 1 - (upper tail at |x|).  Absolute error about 2.3e-7 at most (largest near
// x = 0, where P is 0.50000016); no refinement.  Every double gives finite P and
// D: beyond |x| of about 38.6 the density underflows to 0 and P is exactly 1 or 0.
// There is no error indicator.

namespace gcrcrit::probability {

void NDTR(double x, double& p, double& d);

}  // namespace gcrcrit::probability
