#pragma once
// Certified distribution function of the largest root at one working precision.
//
// P(largest root <= x) for s roots with parameters m > -1 and n > -1: the
// largest eigenvalue of a matrix Beta (Jacobi) ensemble, whose joint density of
// the roots 0 < x_1 < ... < x_s < 1 is proportional to
//   prod x_i^m (1 - x_i)^n prod_(i<j) (x_j - x_i).
// Method: de Bruijn's (1955) integration of the ordered density as a Pfaffian, in
// the form of Chiani (2016, J. Multivariate Anal. 143, 467-471):
//   b_i = B_x(m + i + 1, n + 1),        i = 0 .. s-1,
//   c_k = B_x(2m + k + 2, 2n + 2),      k = 0 .. 2s-2,
//   for each i: u = b_i^2 / 2, then for j = i .. s-2
//     u = ((m + j + 1) u - c_(i+j)) / (m + n + j + 2),
//     a_(i,j+1) = b_i b_(j+1) - 2u = -a_(j+1,i);
//   for odd s a border a_(i,s) = b_i = -a_(s,i);
//   P = K Pf(A)  (Pf(A)^2 = det A, and Pf(A) >= 0 here),
//   log K = lgamma(s + 1) - sum_(j<s) [lgamma(m + 1 + j/2) + lgamma(n + 1 + j/2)
//           + lgamma(1 + (j+1)/2) - lgamma(m + n + 2 + (s+j-1)/2) - lgamma(3/2)].
// The b_i and c_k are each one incomplete beta ladder (incomplete_beta.h), the
// Pfaffian comes from skew elimination (pfaffian.h), and the sums of log-gammas
// in K from two chains of rising factorials per term, so that a change of
// precision costs eight log-gammas rather than 4s.
//
// Accuracy: the result is a ball containing P for every point of the ball x.
// The Pfaffian cancels heavily: about 6 to 8 bits per root at the upper tail
// and more towards x = 0 (some 16 bits per root at x = 0.001), so the radius at
// a given precision grows with s; callers raise the precision until the ball
// answers their question.  The ball is clipped to [0, 1].  Points entirely at
// or below 0 give exactly 0, at or above 1 exactly 1; a ball straddling 0 or 1,
// or an indeterminate Pfaffian, gives [0, 1].  When an incomplete beta series is
// too long (extreme parameters), `evaluate` returns false and the result is
// [0, 1].

#include <vector>

#include "exact/ball.h"
#include "exact/incomplete_beta.h"

namespace gcrcrit::exact {

class LargestRootDistribution {
 public:
  // s >= 1, m > -1, n > -1, all finite: checked by the caller.
  LargestRootDistribution(int s, double m, double n);

  bool evaluate(Ball& probability, const Ball& x, slong prec);

  int roots() const { return s_; }

  // The number of series terms (followed and summed) of the last evaluation.
  slong series_terms() const { return series_terms_; }

 private:
  const Ball& normalising_constant(slong prec);
  void fill_matrix(BallMatrix& matrix, slong prec);

  int s_;
  Rational m_;
  Rational n_;
  IncompleteBetaLadder single_;  // b_i
  IncompleteBetaLadder paired_;  // c_k
  std::vector<Ball> b_;
  std::vector<Ball> c_;
  Ball constant_;  // K, kept for the precision it was computed at
  slong constant_prec_ = 0;
  slong series_terms_ = 0;
};

}  // namespace gcrcrit::exact
