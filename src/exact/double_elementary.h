#pragma once
// The exponential, the logarithm and log-gamma of double-double balls, with
// rigorous enclosures, for the scale of the double-double evaluator
// (fast_distribution.h).
//
// SYNOPSIS
//   ScaledBall e = ball_exp(y);          // e.mantissa 2^e.exponent holds exp(y)
//   DoubleBall l = ball_log(z);          // holds log z for every z of the ball
//   DoubleBall g = ball_log_gamma(a);    // holds ln Gamma(a), a a double
//
// DESCRIPTION
//  - exp: y = k ln 2 + r with k the integer nearest y / ln 2 and ln 2 a
//    double-double ball (its error below 2^-109 relative), then
//    exp(r) = exp(r / 16)^16, exp(r / 16) by its Taylor polynomial of degree
//    kExpDegree = 13 (coefficients 1 / j! as balls) with the remainder bound
//    2 rho^(d+1) / (d+1)! for |r / 16| <= rho <= 1 (the later terms fall by
//    at least half).
//  - log: y0 = std::log(hi) is only a guess, not trusted; with
//    d = z exp(-y0) - 1 (in balls, |d| <= 2^-30 required),
//    log z = y0 + d - d^2/2 + d^3/3 + R with |R| <= |d|^4 / (4 (1 - |d|)).
//  - log-gamma: a shifted up to w = a + N >= 32 by
//    ln Gamma(a) = ln Gamma(w) - log(a (a+1) ... (a+N-1)), then Stirling's
//    series (DLMF 5.11.1) to the term B_22 with the remainder at most the
//    first term left out, |B_24| / (24 * 23 w^23) < 2^-107 (DLMF 5.11(ii),
//    real w > 0); ln sqrt(2 pi) a double-double ball like ln 2.  a + i is
//    exact for the multiples of 2^-10 below 2^40 the evaluator takes.
// Every step is a ball operation of double_double.h, so the results hold the
// exact values; the constants' double-double parts are those of mpmath at
// 300 bits, their radii bound the rest.
//
// ACCURACY
// Measured against Arb: some 2^-94 relative for exp (the sixty-odd ball
// operations and the sixteenth power, which costs 4 bits), plus the argument's
// absolute error; log and log-gamma some 2^-93 absolute or relative,
// whichever is larger.
//
// ERROR MESSAGES
// None: a non-finite result (infinite radius) where the argument is not
// finite, exceeds 2^40 in magnitude (exp), is not positive or too wide
// (log), or is not positive (log-gamma).

#include "exact/double_double.h"

namespace gcrcrit::exact {

// mantissa 2^exponent, for values beyond the double range.
struct ScaledBall {
  DoubleBall mantissa;
  long exponent;
};

ScaledBall ball_exp(const DoubleBall& y);
DoubleBall ball_log(const DoubleBall& z);
DoubleBall ball_log_gamma(double a);

// The value as a ball in the double range: the mantissa scaled where the
// exponent lies within (-limit, limit), a ball about 0 that holds the value
// where it lies below, a non-finite ball above (limit <= 1000).
DoubleBall in_double_range(const ScaledBall& value, long limit);

// ln 2 and ln sqrt(2 pi) as balls.
DoubleBall log_two();
DoubleBall log_sqrt_two_pi();

}  // namespace gcrcrit::exact
