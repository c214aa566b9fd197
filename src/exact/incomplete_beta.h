#pragma once
// Certified lower incomplete beta integrals for a ladder of first parameters.
//
//   B_x(a + k, b) = integral from 0 to x of t^(a+k-1) (1 - t)^(b-1) dt,
//   k = 0 .. count - 1,  a > 0, b > 0, 0 < x < 1 (not regularised).
//
// Method.  The integral with the largest first parameter A = a + count - 1 comes
// from one of two hypergeometric series with positive terms (DLMF 8.17.8 and the
// symmetry 8.17.4),
//   B_x(A, b) = x^A (1-x)^b / A * sum_k (A+b)_k / (A+1)_k  x^k,
//   B_x(A, b) = B(A, b) - x^A (1-x)^b / b * sum_k (A+b)_k / (b+1)_k (1-x)^k,
// whichever reaches the working precision in fewer terms (the second on the
// side of large x, where the difference does not cancel).  The ratio of
// consecutive terms tends monotonically to x (or 1 - x), so the truncated tail
// is bounded by a geometric series in the largest remaining ratio.  The others follow from the
// downward recurrence
//   B_x(a, b) = ((a + b) B_x(a + 1, b) + x^a (1-x)^b) / a,
// whose terms are all positive, so it loses no relative accuracy.
//
// Accuracy: Arb ball arithmetic; each result is a ball that contains the true
// integral for every point of the ball x.  The parameters are exact rationals, so
// that a + k is exactly the intended value whatever doubles a came from.
// Bad input: when both series would need more than kMaximumTerms terms (very
// large parameters), `evaluate` returns false and the results are meaningless;
// the caller declines.

#include <span>

#include "exact/ball.h"

namespace gcrcrit::exact {

class IncompleteBetaLadder {
 public:
  // The series length beyond which an evaluation gives up.
  static constexpr slong kMaximumTerms = 100000;

  IncompleteBetaLadder(const Rational& a, const Rational& b, int count);

  // Writes B_x(a + k, b) to integrals[k] for k < count; every point of the ball x
  // must lie strictly between 0 and 1.  Returns false when the series is too long.
  bool evaluate(std::span<Ball> integrals, const Ball& x, slong prec);

  // The number of series terms the last evaluation summed (its main cost).
  slong last_terms() const { return last_terms_; }

 private:
  const Ball& complete_beta(slong prec);

  int count_;
  Rational top_a_;  // A = a + count - 1
  Rational b_;
  Rational top_a_plus_b_;
  Rational top_a_plus_1_;
  Rational b_plus_1_;
  Ball complete_beta_;  // B(A, b), kept for the precision it was computed at
  slong complete_beta_prec_ = 0;
  slong last_terms_ = 0;
};

}  // namespace gcrcrit::exact
