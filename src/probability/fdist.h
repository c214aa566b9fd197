#pragma once
// The F distribution with real degrees of freedom.
//   PROBF  the upper-tail probability at x.
//   F      the upper critical value: the x at which PROBF equals alpha.

namespace gcrcrit::probability {

double PROBF(double df1, double df2, double x);
double F(double df1, double df2, double alpha);

}  // namespace gcrcrit::probability
