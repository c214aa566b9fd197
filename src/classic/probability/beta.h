#pragma once
// BDTR: the beta distribution function and density.
//
// SYNOPSIS
//   void BDTR(double x, double a, double b, double& p, double& d, std::int32_t& error);
//
// DESCRIPTION
//   P = Pr(U <= x) = I_x(a, b), the regularized incomplete beta function, and the
//   density D = x^(a-1) (1-x)^(b-1) / B(a, b) of the beta distribution with shape
//   parameters a and b.  Method, by the arguments:
//    - x <= 1e-8 or 1 - x <= 1e-8: P = 0 or 1, D from the behaviour at the end.
//    - a or b within 1e-8 of 1: the closed forms I_x(a, b) = x (a = b = 1),
//      1 - (1 - x)^b (a = 1), x^a (b = 1).
//    - a > 1000 or b > 1000: a chi-square approximation through CDTR
//      (P = 1 - CDTR(2a(1-x)/x, 2b) or CDTR(2bx/(1-x), 2a)).
//    - otherwise the continued fraction for I_x(a, b), 80 levels evaluated from
//      the tail without a convergence test, in the orientation (x, a, b) or
//      (1 - x, b, a) (I_x(a, b) = 1 - I_(1-x)(b, a)) that converges faster, after
//      one step of I_x(a, b) = I_x(a + 1, b) + x^a (1-x)^b / (a B(a, b)) when the
//      first parameter is at most 1.
//   Log-gamma values come from DLGAM.  D, and P from the closed forms and the
//   continued fraction, are rounded to single precision; D is 1e35 where the
//   density is infinite and 0 where it underflows.  Results within 1e-8 of 0 or 1
//   are returned as exactly 0 or 1.
//
// ACCURACY
//   Against mpmath (tests/reference/accuracy_sweep.py); absolute error of P,
//   relative error of D:
//     method               domain                 points  peak      median
//     continued fraction   0.5 <= a, b <= 100       2025  4.35e-8   1.2e-9
//     continued fraction   100 < a, b <= 1000        398  3.47e-5   4.9e-144
//     closed forms         a or b = 1                200  2.91e-8   9.7e-10
//     chi-square           a or b > 1000, other <= 5 410  4.62e-4   0
//     chi-square           a > 1000, b >= 100        123  2.62e-2   0
//     D                    0.5 <= a, b <= 1000       284  6.72e-8   2.0e-8
//   Most points of the larger shapes have P = 0 or 1 exactly, hence the medians.
//   With shapes of several hundred and x near the mode, 80 levels of the fraction
//   fall short of single precision (2 of those points are reported as failed,
//   below).  The chi-square approximation assumes the other shape small: with
//   both large it is off by percents near the mode.  D is measured where the
//   density lies in the single-precision normal range.
//
// ERROR MESSAGES
//   error = 0 on success; -2 with P = D = -1e35 for a or b outside
//   [0.49999, 100000], x < 0 or x > 1; +2 with P = 1e35 (D as computed) when the
//   continued fraction is not positive or its result lies outside [0, 1] by more
//   than 1e-7; in the chi-square branches whatever CDTR reports.  (1e35 is taken
//   at single precision.)

#include <cstdint>

namespace gcrcrit::probability {

void BDTR(double x, double a, double b, double& p, double& d, std::int32_t& error);

}  // namespace gcrcrit::probability
