#pragma once
// The F (variance-ratio) distribution with real degrees of freedom df1 and df2.
//
//   PROBF  the upper-tail probability Pr(F > x).  It is the regularized incomplete
//          beta function I_y(b, a) by its hypergeometric series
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
//          the complement I_z(a, b)), with the same prefactor, so that PROBF
//          answers within about a millisecond for any degrees of freedom.  The two
//          forms agree to about 1e-9 relative where both can be run.
//          Log-gamma values come from DLOGG, whose error of about 4.6e-7 limits
//          the result to about six significant digits and makes PROBF jump by
//          about 4.6e-7 at x = 1 (the value just below 1 is the larger); for
//          degrees of freedom above about 1e15 the log-gamma differences lose
//          all their digits.  Returns 1.0 when df1 * df2 * x is not positive.
//
//   F      the upper critical value: a point x with |PROBF(df1, df2, x) - alpha|
//          <= 1e-14, found by walking up from sqrt(df2/df1) ln(1/alpha) in steps
//          of that size until past the critical value, then halving the step and
//          stepping back each time it lies above, forward each time below.  A walk
//          still below the critical value after 10000 steps doubles its step
//          before each further one.  Each trial point is judged by PROBF's value,
//          taken from the continued fraction first where the series is long, and
//          summed in full only where the fraction's error bound leaves the
//          comparison with alpha open; so the trial points are those that PROBF
//          itself gives.  At most about 12500 trial points, and each request ends
//          within a fraction of a second.
//          Returns 0 for alpha = 1.  Returns 1.0e38 for alpha <= 0 or alpha > 1,
//          and when df1 or df2 is 0 or not finite (without evaluating PROBF).  A
//          negative degree of freedom ends the run through the square-root stop;
//          an alpha so small that 1/alpha overflows starts at an infinite point,
//          where PROBF's logarithm of 0 ends it through the logarithm stop.
//          When no trial point meets the tolerance (alpha inside the jump of PROBF
//          at 1, or rounding with large degrees of freedom), the search returns
//          the trial point once the step no longer moves it.

namespace gcrcrit::probability {

double PROBF(double df1, double df2, double x);
double F(double df1, double df2, double alpha);

}  // namespace gcrcrit::probability
