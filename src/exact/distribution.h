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
// in K from two chains of rising factorials per term, whose first terms the
// duplication formula joins, so that a change of precision costs four
// log-gammas (eight for odd s) rather than 4s.
//
// Two bases.  De Bruijn's integral may use any basis of the polynomials of
// degree below s times the weight t^m (1-t)^n; the form above uses t^i.  Where
// the mass lies next to 1 (m large against n), 1 - t is of the order 1/m there,
// the t^i hardly differ, and each entry cancels some log2(m) bits: the Pfaffian
// loses s(s-1)/2 log2(m) bits, 90 for s = 3 and 13000 for s = 30 at m = 1e9.
// The basis (1-t)^i has no such loss next to 1; a triangular change of basis
// with determinant (-1)^(s(s-1)/2) relates the two, and the same integration by
// parts, with the recurrence in the second parameter, gives
//   g_i = B_x(m + 1, n + i + 1),        i = 0 .. s-1,
//   d_k = B_x(2m + 2, 2n + k + 2),      k = 0 .. 2s-2,
//   for each i: v = g_i^2 / 2, then for j = i .. s-2
//     v = ((n + j + 1) v + d_(i+j)) / (m + n + j + 2),
//     a_(i,j+1) = g_i g_(j+1) - 2v = -a_(j+1,i);
//   for odd s a border a_(i,s) = g_i = -a_(s,i);
//   P = (-1)^(s(s-1)/2) K Pf(A).
// The second basis serves points above 1/2 (see distribution.cpp).
//
// Accuracy: the result is a ball containing P for every point of the ball x.
// The Pfaffian cancels heavily: about 6 to 8 bits per root at the upper tail
// and more towards x = 0 (some 16 bits per root at x = 0.001), so the radius at
// a given precision grows with s; callers raise the precision until the ball
// answers their question.  The ball is clipped to [0, 1].  Points entirely at
// or below 0 give exactly 0, at or above 1 exactly 1; a ball straddling 0 or 1,
// or an indeterminate Pfaffian, gives [0, 1].  When the incomplete beta
// integrals would take more work than the allowance (incomplete_beta.h),
// `evaluate` returns false and the result is [0, 1].
//
// Lower tail.  Far below the bulk P is tiny and the Pfaffian cancels
// catastrophically (about as many bits as log2(1/P)).  There cheap bounds
// settle comparisons, the smaller of two:
//  - a power law: with |t_j - t_i| <= x for roots in [0, x] the density
//    integrates to at most
//      P(x) <= (K / s!) x^(s(s-1)/2) B_x(m + 1, n + 1)^s,
//    with B_x bounded by the first term of its series over 1 - rho (the bound
//    of the series tail).  It follows P near x = 0, but the roots of the tail
//    pack against x, and there it is loose by some (n x)^(s(s-1)/2);
//  - a packing bound, for m, n >= 0: the weight w(t) = t^m (1-t)^n is
//    log-concave, so w(t) <= w(x) e^(-kappa (x - t)) on [0, x] with
//    kappa = m / x - n / (1 - x) > 0, and with d_i = x - t_i extended to
//    [0, infinity) the density integrates to the Laguerre form of Selberg's
//    integral (Mehta, Random Matrices, chapter 17):
//      P(x) <= (K / s!) L_s w(x)^s / kappa^(s(s+1)/2),
//      L_s = prod_(j<s) Gamma(1 + j/2) Gamma(1 + (j+1)/2) / Gamma(3/2).
//    Nearly tight far below the bulk, where the roots pack within some s / kappa
//    of x and the curvature of log w hardly matters there.
// Both take a few powers at 128 bits.
//
// Density.  With f_i(t) the functions of the basis times the weight and
// F_i(t) their integrals from 0, the entries are
//   a_ij = b_i b_j - 2 integral_0^x f_i F_j
//        = integral integral over [0, x]^2 of sgn(t_2 - t_1) f_i(t_1) f_j(t_2),
// so dA/dx = v phi^T - phi v^T, a matrix of rank 2, with phi_i = f_i(x)
// (x^(m+i) (1-x)^n, or x^m (1-x)^(n+i) in the upper basis) and v the b_i (the
// g_i), for odd s bordered by phi_s = 0 and v_s = -1.  Since A^-1 is skew,
//   d Pf(A)/dx = Pf(A) tr(A^-1 dA/dx) / 2 = Pf(A) phi^T A^-1 v,
// the Pfaffian of A bordered by the columns phi and v (the Schur complement of
// A in it is the 2 x 2 skew matrix of phi^T A^-1 v).  The density is K times
// that Pfaffian of order s + s mod 2 + 2, with the sign of the basis; for
// s = 2, m = 0, n = 1, P = 5x^3 - 5x^4 + x^5 fixes the orientation.

#include <optional>
#include <vector>

#include "exact/ball.h"
#include "exact/incomplete_beta.h"

namespace gcrcrit::exact {

class LargestRootDistribution {
 public:
  // s >= 1, m > -1, n > -1, all finite: checked by the caller.
  LargestRootDistribution(int s, double m, double n);

  // P(x) within the work allowance of the incomplete beta integrals.
  bool evaluate(Ball& probability, const Ball& x, slong prec, double allowance);

  // The density P'(x), likewise (see the density above); an indeterminate ball
  // for a ball x that straddles 0 or 1, and 0 outside (0, 1).
  bool evaluate_density(Ball& density, const Ball& x, slong prec, double allowance);

  // P(x), the same ball as `evaluate` gives, and the density from the same
  // elimination (the bordered Pfaffian with its pivots kept to A until the
  // last pair, pfaffian.h), at the cost of one of order s + s mod 2 + 2; an
  // indeterminate density outside (0, 1).
  bool evaluate_with_density(Ball& probability, Ball& density, const Ball& x, slong prec,
                             double allowance);

  // The lower-tail bound above, an enclosure of a number >= P(x); false where
  // it does not apply (x outside (0, 1), or at or beyond the bulk of the
  // integrand of B_x(m + 1, n + 1)).
  bool lower_tail_bound(Ball& bound, const Ball& x);

  int roots() const { return s_; }

  // K, the normalising constant, to `prec` bits relative, computed afresh
  // and not kept: for callers that need a few dozen bits, cheaper than the
  // constant the evaluations keep at their working precision.
  void constant_estimate(Ball& constant, slong prec) const;

  // The working precision most evaluations will take: log K is computed once,
  // at that precision or the highest asked for, and serves the lower ones.
  void reserve_precision(slong prec) { reserved_prec_ = prec; }

  // The work of the incomplete beta integrals of the last evaluation, in the
  // units of incomplete_beta.h.
  double last_work() const { return last_work_; }

  // The bits of working precision the last evaluation's Pfaffian lost
  // (pfaffian.h), relative to its value: of P, or of the density for
  // evaluate_density.  None where no Pfaffian was needed or none could be read.
  std::optional<slong> last_lost_bits() const { return last_lost_bits_; }

 private:
  // The integrals of one basis: the weights times t^i, or times (1-t)^i.
  struct Basis {
    IncompleteBetaLadder single;  // b_i or g_i
    IncompleteBetaLadder paired;  // c_k or d_k
    bool upper;                   // the basis (1-t)^i
  };

  const Ball& bound_log_constant();
  bool integrate(Basis& basis, const Ball& x, slong prec, double allowance);
  void fill_border(BallMatrix& matrix, const Basis& basis, const Ball& x, slong prec) const;
  bool scaled_pfaffian(Ball& result, const Ball& x, slong prec, double allowance, bool bordered);
  void scale(Ball& pfaffian_value, const Basis& basis, slong prec);
  bool power_law_bound(Ball& bound, const Ball& x);
  bool packing_bound(Ball& bound, const Ball& x);
  void log_normalising_constant(Ball& log_k, slong prec) const;
  slong guarded_constant_precision(slong prec) const;
  const Ball& log_constant(slong prec);
  const Ball& normalising_constant(slong prec);
  Basis& basis_for(const Ball& x);
  void fill_matrix(BallMatrix& matrix, const Basis& basis, slong prec);

  int s_;
  Rational m_;
  Rational n_;
  Basis lower_;
  Basis upper_;
  std::vector<Ball> b_;  // b_i or g_i
  std::vector<Ball> c_;  // c_k or d_k
  Ball log_constant_;  // log K, kept for the highest precision computed
  slong log_constant_prec_ = 0;
  slong reserved_prec_ = 0;
  Ball constant_;  // K, kept for the precision it was computed at
  slong constant_prec_ = 0;
  // The constants of the lower-tail bounds: log K, K / s! and (K / s!) L_s.
  Ball bound_log_constant_;
  bool bound_log_constant_known_ = false;
  Ball power_law_constant_;
  bool power_law_constant_known_ = false;
  Ball packing_constant_;
  bool packing_constant_known_ = false;
  double last_work_ = 0.0;
  std::optional<slong> last_lost_bits_;
};

}  // namespace gcrcrit::exact
