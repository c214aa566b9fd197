#pragma once
// PROBF, F: the F (variance-ratio) distribution's upper tail and its upper
// critical value, for real degrees of freedom df1 and df2.
//
// SYNOPSIS
//   double PROBF(double df1, double df2, double x);
//   double F(double df1, double df2, double alpha);
//
// DESCRIPTION
//   PROBF  Pr(F > x): the regularized incomplete beta function I_y(b, a) by its
//          hypergeometric series
//            y^b z^a Gamma(a + b) / (Gamma(a) Gamma(b)) / b
//              * sum over k >= 0 of (a + b)_k / (b + 1)_k * y^k,    z = 1 - y,
//          oriented so that the series runs in the variable of the tail it
//          computes: for x >= 1 directly the upper tail with a = df1/2, b = df2/2,
//          y = df2/(df1 x + df2); for x < 1 the lower tail with a = df2/2,
//          b = df1/2, y = df1 x/(df1 x + df2), complemented.  The series is summed
//          until a term no longer changes the sum, which takes about 37/(1 - y)
//          terms.  When it has not stopped after 100000 terms (or provably
//          cannot), the same sum comes from its continued fraction (Abramowitz and
//          Stegun 26.5.8; above the balance point y = (b + 1)/(a + b + 2) through
//          the complement I_z(a, b)), with the same prefactor.  The two forms agree
//          to about 1e-9 relative where both can be run.  Log-gamma values come
//          from DLOGG, whose error of about 4.6e-7 limits the result to about six
//          significant digits and makes PROBF jump by about 4.6e-7 at x = 1 (the
//          value just below 1 is the larger).
//   F      a point x with |PROBF(df1, df2, x) - alpha| <= 1e-14, found by walking
//          up from sqrt(df2/df1) ln(1/alpha) in steps of that size until past the
//          critical value, then halving the step and stepping back each time it
//          lies above, forward each time below.  A walk still below the critical
//          value after 10000 steps doubles its step before each further one, so
//          that at most about 12500 trial points are evaluated.  Each trial point
//          is judged by PROBF's value, taken from the continued fraction first
//          where the series is long, and summed in full only where the fraction's
//          error bound leaves the comparison with alpha open; so the trial points
//          are those that PROBF itself gives.  When no trial point meets the
//          tolerance (alpha inside the jump of PROBF at 1, or rounding with large
//          degrees of freedom), the search returns the trial point once the step
//          no longer moves it.
//
// ACCURACY
//   Against mpmath (tests/reference/accuracy_sweep.py); relative error of the tail
//   that PROBF sums (the upper tail for x >= 1, the lower one below) and of F's
//   critical value:
//     routine  method                 domain              points  peak      median
//     PROBF    series, x >= 1         0.5 <= df <= 5000      313  4.67e-7   4.64e-7
//     PROBF    series, x < 1          0.5 <= df <= 5000      320  3.38e-7   2.3e-8    absolute
//     PROBF    continued fraction     df2 in [2e5, 2e7]       36  4.98e-7   4.64e-7
//     F        search                 0.5 <= df <= 200        80  2.08e-6   2.7e-7
//   The tail is low by the factor exp(-4.64e-7) or so that DLOGG's excess puts on
//   exp(L); below x = 1 the complement turns that into an absolute error.
//   For degrees of freedom above about 1e15 DLOGG's differences lose all their
//   digits.
//
// ERROR MESSAGES
//   PROBF  1.0 when df1 * df2 * x is not positive.  1e35 (at single precision,
//          the failed-evaluation value of BDTR and CDTR) when the continued
//          fraction does not converge within its iterations, as for a tiny df1
//          with y near 1; F's search then goes on from the last convergent.
//   F      0 for alpha = 1.  1.0e38 for alpha <= 0 or alpha > 1, and when df1 or
//          df2 is 0 or not finite (without evaluating PROBF).  A negative degree
//          of freedom ends the run through the square-root stop; an alpha so small
//          that 1/alpha overflows starts at an infinite point, where PROBF's
//          logarithm of 0 ends it through the logarithm stop.

namespace gcrcrit::probability {

double PROBF(double df1, double df2, double x);
double F(double df1, double df2, double alpha);

}  // namespace gcrcrit::probability
