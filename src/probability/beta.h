#pragma once
// BDTR: the beta distribution with shape parameters a and b at x: the probability
// P = Pr(U <= x) = I_x(a, b), the regularized incomplete beta function, the density
// D = x^(a-1) (1-x)^(b-1) / B(a, b), and an error indicator.
//
// Method, by the arguments:
//  - x <= 1e-8 or 1 - x <= 1e-8: P = 0 or 1, D from the behaviour at the end.
//  - a or b within 1e-8 of 1: the closed forms I_x(a, b) = x (a = b = 1),
//    1 - (1 - x)^b (a = 1), x^a (b = 1).
//  - a > 1000 or b > 1000: a chi-square approximation through CDTR
//    (P = 1 - CDTR(2a(1-x)/x, 2b) or CDTR(2bx/(1-x), 2a)).
//  - otherwise the continued fraction for I_x(a, b), 80 levels evaluated from the
//    tail without a convergence test, in the orientation (x, a, b) or
//    (1 - x, b, a) (I_x(a, b) = 1 - I_(1-x)(b, a)) that converges faster, after one
//    step of I_x(a, b) = I_x(a + 1, b) + x^a (1-x)^b / (a B(a, b)) when the first
//    parameter is at most 1.
// Log-gamma values come from DLGAM.  D, and P from the closed forms and the
// continued fraction, are rounded to single precision; D is 1e35 where the density
// is infinite and 0 where it underflows.  Results within 1e-8 of 0 or 1 are
// returned as exactly 0 or 1.  For parameters of several hundred and x near the
// mode, 80 levels fall short of full single precision.
//
// Error indicator: 0 on success; -2 with P = D = -1e35 for a or b outside
// [0.49999, 100000], x < 0 or x > 1; +2 with P = 1e35 (D as computed) when the
// continued fraction is not positive or its result lies outside [0, 1] by more
// than 1e-7; in the chi-square branches whatever CDTR reports.

#include <cstdint>

namespace gcrcrit::probability {

void BDTR(double x, double a, double b, double& p, double& d, std::int32_t& error);

}  // namespace gcrcrit::probability
