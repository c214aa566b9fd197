#pragma once
// Certified lower incomplete beta integrals for a ladder of first or of second
// parameters.
//
//   B_x(a + k, b) = integral from 0 to x of t^(a+k-1) (1 - t)^(b-1) dt, or
//   B_x(a, b + k),
//   k = 0 .. count - 1,  a > 0, b > 0, 0 < x < 1 (not regularised).
//
// Method.  One integral of the ladder, the anchor B_x(A, B), comes from the
// cheapest of three methods:
//  - the hypergeometric series with positive terms (DLMF 8.17.8)
//      B_x(A, B) = x^A (1-x)^B / A * sum_k (A+B)_k / (A+1)_k  x^k,
//    the short one on the side of small x;
//  - the series of the complement (DLMF 8.17.8 with the symmetry 8.17.4)
//      B_x(A, B) = B(A, B) - x^A (1-x)^B / B * sum_k (A+B)_k / (B+1)_k (1-x)^k,
//    the short one on the side of large x, where the difference does not cancel.
//    It is cut as soon as its rest is negligible against the result, not against
//    its own sum: beyond the bulk of the integrand, where x^A (1-x)^B is
//    negligible against B(A, B), that is after the first term, so that points
//    far in the upper tail cost no more than at the bulk, whatever B is;
//  - analytic continuation along the differential equation of B_x
//    (beta_continuation.h), for A and B both large and x in the bulk, where
//    either series needs some 15 sqrt(min(A, B)) terms: below the mode of the
//    integrand directly, above it for the complement,
//      B_x(A, B) = B(A, B) - B_(1-x)(B, A),
//    which does not cancel there;
//  - Arb's own incomplete beta function (arb_hypgeom_beta_lower), whose cost
//    hardly depends on the parameters, where the others would take longer.
// The ratio of consecutive series terms tends monotonically to x (or 1 - x), so
// the truncated tail is bounded by a geometric series in the largest remaining
// ratio.  Its first term comes from the terms followed in double precision to
// find the cut, with their rounding bounded (IEEE operations, normal range),
// where A + B and A + 1 (B + 1) are doubles; otherwise from positive_series'
// bound without log-gammas.  The others follow from a recurrence whose terms are all positive, so
// that it loses no relative accuracy: for first parameters the anchor is the
// top, A = a + count - 1, and
//   B_x(a, b) = ((a + b) B_x(a + 1, b) + x^a (1-x)^b) / a   (downwards),
// for second parameters the anchor is the bottom, B = b, and
//   B_x(a, b + 1) = (b B_x(a, b) + x^a (1-x)^b) / (a + b)   (upwards).
//
// Cost.  Work is counted in the units of the evaluator's budget
// (certification.h), by a model of each method fitted to measured times (series: 190 + 10 L a summed
// term, 10 a term followed in double precision to find the cut, and
// 25000 + 3000 L for the powers and bounds of an evaluation, L the precision in
// limbs; continuation: its planned path, beta_continuation.h; Arb's function:
// (5 L + L^2) 10^6, its worst case over shapes from 1e3 to 2e9 in the bulk).
// The caller gives an allowance; the method is chosen by the model, and an
// evaluation that would exceed the allowance stops early.
//
// Accuracy: Arb ball arithmetic; each result is a ball that contains the true
// integral for every point of the ball x.  The parameters are exact rationals, so
// that a + k is exactly the intended value whatever doubles a came from.
// Bad input: when no method fits the allowance, `evaluate` returns false and the
// results are meaningless; the caller declines.

#include <optional>
#include <span>

#include "exact/ball.h"
#include "exact/beta_continuation.h"

namespace gcrcrit::exact {

// The first `terms` (>= 1) terms of sum_k (p)_k / (q)_k z^k, p, q > 0 and
// 0 < z < 1, enclosed with a bound of the rest: t_N / (1 - rho), with t_N the
// first term left out, bounded without log-gammas by the trapezoidal rule on
// log (p)_N / (q)_N (within a factor e^(1/6) of t_N), and rho the larger of
// t_(N+1) / t_N and z, which bounds every later ratio.  False when rho cannot
// be shown to lie below 1.
bool positive_series(Ball& sum, const Rational& p, const Rational& q, const Ball& z, slong terms,
                     slong prec);

class IncompleteBetaLadder {
 public:
  enum class Rung { kFirstParameter, kSecondParameter };

  IncompleteBetaLadder(const Rational& a, const Rational& b, int count,
                       Rung rung = Rung::kFirstParameter);

  // Writes B_x(a + k, b) to integrals[k] for k < count; every point of the ball x
  // must lie strictly between 0 and 1.  Returns false when the evaluation would
  // take more than `allowance` units of work.
  // For second parameters integrals[k] is B_x(a, b + k).
  bool evaluate(std::span<Ball> integrals, const Ball& x, slong prec, double allowance);

  // The same with the weight x^A (1-x)^B of the anchor B_x(A, B) (A = a + count - 1
  // for first parameters, else a; B = b) in `anchor_weight`: used as it is when
  // `given`, otherwise computed and left there, so that a ladder whose anchor
  // has multiples of these shapes can take a power of it.
  bool evaluate_with_weight(std::span<Ball> integrals, const Ball& x, slong prec,
                            double allowance, Ball& anchor_weight, bool given);

  // The units of work the last evaluation took (or had taken when it stopped).
  double last_work() const { return last_work_; }

 private:
  void round_point(Ball& rounded, const Ball& x, slong prec) const;
  const Ball& complete_beta(slong prec);
  bool anchor_by_series(Ball& anchor, const Ball& x, const Ball& complement, const Ball& weight,
                        slong prec, double allowance);
  std::optional<BetaContinuation::Path> plan_continuation(const Ball& x, const Ball& complement,
                                                          slong prec);
  bool anchor_by_continuation(Ball& anchor, const Ball& x, const Ball& complement,
                              const BetaContinuation::Path& path, slong prec);
  void anchor_by_arb(Ball& anchor, const Ball& x, slong prec);
  void descend_first_parameters(std::span<Ball> integrals, const Ball& x, Ball& weight,
                                slong prec) const;
  void ascend_second_parameters(std::span<Ball> integrals, const Ball& complement, Ball& weight,
                                slong prec) const;

  int count_;
  Rung rung_;
  Rational anchor_a_;  // A
  Rational anchor_b_;  // B
  Rational anchor_a_plus_b_;
  Rational anchor_a_plus_1_;
  Rational anchor_b_plus_1_;
  // The doubles nearest A, B, A + B, A + 1 and B + 1, for the estimates that
  // choose cuts, paths and guard bits, and log B(A, B) + log B to some 1e-10.
  double a_value_;
  double b_value_;
  double a_plus_b_value_;
  double a_plus_1_value_;
  double b_plus_1_value_;
  double log_beta_times_b_;
  // Whether A + B and A + 1 (B + 1) are doubles, so that the series followed in
  // double precision bound their own rest.
  bool direct_doubles_exact_;
  bool reflected_doubles_exact_;
  // Made when first needed: B_x(A, B) at or below the mode, B_(1-x)(B, A)
  // above it.
  std::optional<BetaContinuation> direct_continuation_;
  std::optional<BetaContinuation> reflected_continuation_;
  Ball complete_beta_;  // B(A, B), kept for the highest precision computed
  slong complete_beta_prec_ = 0;
  double last_work_ = 0.0;
};

}  // namespace gcrcrit::exact
