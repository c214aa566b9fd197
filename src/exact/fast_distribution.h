#pragma once
// Certified P(largest root <= x) and its density in double-double
// arithmetic, for the questions that need few bits of a distribution with few
// roots.
//
// SYNOPSIS
//   FastDistribution fast(parameters);
//   Ball probability, density;
//   if (fast.evaluate(probability, x)) { ... }   // else ask the Arb evaluator
//   if (fast.evaluate_with_density(probability, density, x)) { ... }
//
// DESCRIPTION
// The formula of distribution.h, term for term: the incomplete beta ladders
// of the basis t^i at or below x = 1/2 and of (1-t)^i above it, the skew
// matrix of Chiani's recurrence and its Pfaffian by skew elimination, with
// every integral scaled by the anchor of its ladder so that the matrix stays
// in the double range; P = K B^s Pf(A / B^2) with B the scale, and the
// density K B^s times the Pfaffian of that matrix bordered by the columns
// f_i(x) / B and b_i / B (distribution.h).  Everything is carried in
// double-double balls (double_double.h): the series, the ladders, the matrix
// and the elimination; log K, the weight x^A (1-x)^B and the complete beta
// integrals by the exponential, logarithm and log-gamma of
// double_elementary.h, the product K B^s as a mantissa times a power of two.
// Only the result becomes an Arb ball, exactly.
//
//  - Lower basis (x <= 1/2).  Anchors B_x(A, B) with A = m + s, B = n + 1 and
//    B_x(2A, 2B), each by its direct series S = sum_k (A+B)_k / (A+1)_k x^k
//    (DLMF 8.17.8): B_x(A, B) = x^A (1-x)^B S_1 / A.  Scaled by it, the weight
//    of the descent is omega x^-j with omega = A / S_1, and the paired anchor
//    is omega^2 S_2 / (2A): no transcendental function enters the matrix.
//  - Upper basis (x > 1/2).  B_x(A, B) = B(A, B) - x^A (1-x)^B R / B with
//    A = m + 1, B = n + 1 and R the series in 1 - x (exact for x >= 1/2), and
//    likewise for the doubled shapes; scaled by B(A, B), with
//    omega = x^A (1-x)^B / B(A, B) (a ball about 0 of radius 2^-900 where it
//    lies below that) and B(2A, 2B) / B(A, B)^2.
//  - log K by the sums of log-gammas of distribution.h, each in steps of 1/2
//    as two chains of rising factorials joined by Legendre's duplication
//    formula, the log-gammas of (j + 3)/2 as a rational and powers of
//    sqrt(pi).
//
// ACCURACY (the error analysis the bounds rest on)
//  - Series: each term t_(k+1) = t_k r_k with the ratio
//    r_k = z (p + k) / (q + k) formed as the exact product z (p + k)
//    (TwoProd) times the reciprocal of q + k (3 u^2), a product of two
//    double-doubles (8 u^2, the bounds of double_double.h), so that r_k lies
//    within 12 u^2 and t_(k+1) within (1 + 12 u^2)(1 + 8 u^2) <= 1 + 21 u^2
//    of t_k r_k: the computed t_k lies within (1 + 21 u^2)^k of the exact one.
//    p + k and q + k are exact because the shapes are multiples of
//    2^-10 below 2^30.  The positive terms
//    are summed one by one (4 u^2 each), so that the sum of N terms lies
//    within (1 + 21 u^2)^N (1 + 4 u^2)^N - 1 <= 30 N u^2 of the exact
//    partial sum (N u^2 < 2^-80).  The rest after N terms is at most
//    t_N / (1 - rho), rho = max(t_(N+1) / t_N, z): the ratios of the terms
//    tend monotonically to z (as in incomplete_beta.h).  t_N and rho are
//    taken from their doubles with a relative margin 2^-50 (two roundings
//    of rho, the 30 N u^2 of t_N), 1 - rho and the quotient rounded outwards
//    by the same margin.  The series is cut once that rest lies far
//    below the sum (2^-115); its bound joins the radius.
//  - Ladders, matrix and elimination: ball operations of double_double.h,
//    each proven to contain the exact result; the elimination's pivots are
//    balls that must exclude zero.
//  - The scale: the balls of double_elementary.h (exp, log, log-gamma, each
//    with its error analysis there), and the Pfaffian's mantissa and power of
//    two converted exactly into an Arb ball.
// The result is a ball that contains P(x) (and the density) for the double x;
// measured against Arb over s <= 10 and n up to 10^4 at critical points, it
// carries some 87 / 71 / 41 correct bits (median) at s = 2 / 5 / 10.
//
// ERROR MESSAGES (the fall-backs: `evaluate` returns false, and the caller
// asks the Arb evaluator)
//  - shapes that are not multiples of 2^-10 below 2^30, or s beyond
//    kMaximumFastRoots (accepted() is false, nothing is tried);
//  - x outside [2^-40, 1 - 2^-40], where the scaled integrals leave the
//    double range;
//  - a series longer than kMaximumSeriesTerms terms, or whose values leave
//    [2^-900, 2^900];
//  - a pivot that holds zero or an entry out of that range: the Pfaffian lost
//    more bits than double-double carries;
//  - a rounding mode other than round-to-nearest (std::fesetround by the
//    calling program), under which the rounding bounds are not proven.
// A ball too wide to answer the question is the caller's fall-back.

#include <optional>

#include "exact/ball.h"
#include "exact/double_double.h"
#include "exact/double_elementary.h"
#include "exact/exact.h"

namespace gcrcrit::exact {

inline constexpr int kMaximumFastRoots = 10;

class SkewMatrix;

class FastDistribution {
 public:
  // Whether the parameters lie in the fast path's domain (see above).
  static bool accepts(const Parameters& parameters);

  explicit FastDistribution(const Parameters& parameters);

  // P(x) for the double 0 < x < 1; false where the fast path does not apply
  // (see above), with `probability` unchanged.
  bool evaluate(Ball& probability, double x);

  // P(x) as `evaluate`, and the density P'(x) from the same integrals (the
  // bordered Pfaffian of distribution.h); false as there.
  bool evaluate_with_density(Ball& probability, Ball& density, double x);

  // The work of the last evaluation in the units of the evaluator's budget
  // (certification.h), charged whether or not it succeeded.
  double last_work() const { return last_work_; }

 private:
  struct Scaled;
  bool integrate(Scaled& scaled, double x);
  bool fused_integrate(Scaled& scaled, double x);
  bool lower_basis(Scaled& scaled, double x);
  bool fill_matrix(SkewMatrix& matrix, const Scaled& scaled) const;
  ScaledBall scale_of(const Scaled& scaled);
  bool scaled_pfaffian(Ball& result, SkewMatrix& matrix, const Scaled& scaled,
                       const ScaledBall& scale);
  bool upper_basis(Scaled& scaled, double x);
  const DoubleBall& log_constant();
  void prepare_upper_constants();

  int s_;
  double m_;
  double n_;
  std::optional<DoubleBall> log_constant_;       // log K
  std::optional<DoubleBall> log_complete_beta_;  // log B(m + 1, n + 1)
  std::optional<DoubleBall> paired_ratio_;       // B(2m + 2, 2n + 2) / B(m + 1, n + 1)^2
  double last_work_ = 0.0;
};

}  // namespace gcrcrit::exact
