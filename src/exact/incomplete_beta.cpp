#include "exact/incomplete_beta.h"

#include <arb_hypgeom.h>

#include <algorithm>
#include <cmath>

namespace gcrcrit::exact {
namespace {

// Precision of the rigorous tail bound: it only has to be an upper bound.
constexpr slong kBoundPrecision = 64;
// Guard bits: the series is cut where its tail is this far below the working
// precision, so that truncation never dominates the radius.
constexpr slong kGuardBits = 8;

// Follows the terms of sum_k (p)_k / (q)_k z^k in double precision to find
// where the series may be cut: after N terms, when the tail bound of
// add_tail_bound lies below 2^-(prec + guard) of the sum.  Terms and sum are kept
// as a double times a separate power of two, since the terms of a long series
// rise far beyond the double range before they fall below it.  Only the cost
// depends on this estimate: the tail actually left out is bounded rigorously.
class SeriesCut {
 public:
  SeriesCut(double p, double q, double z, slong prec)
      : p_(p), q_(q), z_(z), target_bits_(prec + kGuardBits) {}

  // True when the series may be cut after the terms taken so far; otherwise
  // takes one more term.
  bool step() {
    if (next_ == 0.0) return true;
    const double n = static_cast<double>(terms_);
    const double ratio = z_ * (p_ + n) / (q_ + n);
    const double rho = std::max(ratio, z_);
    if (rho < 1.0) {
      int margin_exponent = 0;
      std::frexp(sum_ * (1.0 - rho), &margin_exponent);
      if (next_exponent_ - (sum_exponent_ + margin_exponent - 1) < -target_bits_) return true;
    }
    add_next_to_sum();
    next_ = normalise(next_ * ratio, next_exponent_);
    ++terms_;
    return false;
  }

  slong terms() const { return terms_; }

 private:
  static double normalise(double mantissa, long& exponent) {
    int shift = 0;
    const double normal = std::frexp(mantissa, &shift);
    exponent += shift;
    return normal;
  }

  void add_next_to_sum() {
    const long difference = next_exponent_ - sum_exponent_;
    if (difference >= 0) {
      sum_ = next_ + std::ldexp(sum_, static_cast<int>(std::max(-difference, -2000L)));
      sum_exponent_ = next_exponent_;
    } else {
      sum_ += std::ldexp(next_, static_cast<int>(std::max(difference, -2000L)));
    }
    sum_ = normalise(sum_, sum_exponent_);
  }

  double p_, q_, z_;
  slong target_bits_;
  slong terms_ = 1;  // t_0 = 1 is taken
  long next_exponent_ = 0;
  double next_ = normalise(z_ * p_ / q_, next_exponent_);  // t_terms
  double sum_ = 1.0;
  long sum_exponent_ = 0;
};

// Adds to `sum` (the first `terms` terms of sum_k (p)_k / (q)_k z^k) the bound
// t_N / (1 - rho) of the rest, where t_N = (p)_N / (q)_N z^N and rho = max(the
// ratio t_(N+1) / t_N, z) bounds every later ratio, because the ratios tend
// monotonically to z.  Returns false when rho cannot be shown to lie below 1.
bool add_tail_bound(Ball& sum, const Rational& p, const Rational& q, const Ball& z, slong terms) {
  Ball p_ball, q_ball, log_term, scratch, ratio, tail;
  arb_set_fmpq(p_ball, p, kBoundPrecision);
  arb_set_fmpq(q_ball, q, kBoundPrecision);

  // log t_N = lgamma(p + N) - lgamma(p) + lgamma(q) - lgamma(q + N) + N log z
  arb_add_si(scratch, p_ball, terms, kBoundPrecision);
  arb_lgamma(log_term, scratch, kBoundPrecision);
  arb_lgamma(scratch, p_ball, kBoundPrecision);
  arb_sub(log_term, log_term, scratch, kBoundPrecision);
  arb_lgamma(scratch, q_ball, kBoundPrecision);
  arb_add(log_term, log_term, scratch, kBoundPrecision);
  arb_add_si(scratch, q_ball, terms, kBoundPrecision);
  arb_lgamma(scratch, scratch, kBoundPrecision);
  arb_sub(log_term, log_term, scratch, kBoundPrecision);
  arb_log(scratch, z, kBoundPrecision);
  arb_mul_si(scratch, scratch, terms, kBoundPrecision);
  arb_add(log_term, log_term, scratch, kBoundPrecision);
  arb_exp(tail, log_term, kBoundPrecision);

  arb_add_si(ratio, p_ball, terms, kBoundPrecision);
  arb_add_si(scratch, q_ball, terms, kBoundPrecision);
  arb_div(ratio, ratio, scratch, kBoundPrecision);
  arb_mul(ratio, ratio, z, kBoundPrecision);
  arb_max(ratio, ratio, z, kBoundPrecision);
  arb_sub_si(ratio, ratio, 1, kBoundPrecision);
  arb_neg(ratio, ratio);  // 1 - rho
  if (!arb_is_positive(ratio)) return false;
  arb_div(tail, tail, ratio, kBoundPrecision);
  if (!arb_is_finite(tail)) return false;

  mag_t bound;
  mag_init(bound);
  arb_get_mag(bound, tail);
  arb_add_error_mag(sum, bound);
  mag_clear(bound);
  return true;
}

// The first `terms` terms of sum_k (p)_k / (q)_k z^k with the bound of the rest.
bool positive_series(Ball& sum, const Rational& p, const Rational& q, const Ball& z, slong terms,
                     slong prec) {
  arb_hypgeom_sum_fmpq_arb(sum, p, 1, q, 1, z, 0, terms, prec);
  return add_tail_bound(sum, p, q, z, terms);
}

}  // namespace

IncompleteBetaLadder::IncompleteBetaLadder(const Rational& a, const Rational& b, int count)
    : count_(count),
      top_a_(a.plus(count - 1)),
      b_(b.copy()),
      top_a_plus_b_(top_a_.plus(b)),
      top_a_plus_1_(top_a_.plus(1)),
      b_plus_1_(b.plus(1)) {}

const Ball& IncompleteBetaLadder::complete_beta(slong prec) {
  if (complete_beta_prec_ != prec) {
    Ball a, b, sum, scratch;
    arb_set_fmpq(a, top_a_, prec);
    arb_set_fmpq(b, b_, prec);
    arb_add(sum, a, b, prec);
    arb_lgamma(complete_beta_, a, prec);
    arb_lgamma(scratch, b, prec);
    arb_add(complete_beta_, complete_beta_, scratch, prec);
    arb_lgamma(scratch, sum, prec);
    arb_sub(complete_beta_, complete_beta_, scratch, prec);
    arb_exp(complete_beta_, complete_beta_, prec);
    complete_beta_prec_ = prec;
  }
  return complete_beta_;
}

bool IncompleteBetaLadder::evaluate(std::span<Ball> integrals, const Ball& x, slong prec) {
  Ball complement, a, b, weight, scratch, sum;
  arb_sub_si(complement, x, 1, prec);
  arb_neg(complement, complement);
  arb_set_fmpq(a, top_a_, prec);
  arb_set_fmpq(b, b_, prec);

  // weight = x^A (1 - x)^b
  arb_pow(weight, x, a, prec);
  arb_pow(scratch, complement, b, prec);
  arb_mul(weight, weight, scratch, prec);

  // Of the two series, sum the one that can be cut first.  Both have positive
  // terms; the second gives the integral as a difference, which is accurate on
  // the side of large x, where it is also the shorter one.
  const double x_estimate = arf_get_d(arb_midref(x.get()), ARF_RND_NEAR);
  const double p = fmpq_get_d(top_a_plus_b_);
  SeriesCut direct(p, fmpq_get_d(top_a_plus_1_), x_estimate, prec);
  // 1 - x from the ball: near 1 the double x would round it away.
  const double complement_estimate = arf_get_d(arb_midref(complement.get()), ARF_RND_NEAR);
  SeriesCut reflected(p, fmpq_get_d(b_plus_1_), complement_estimate, prec);
  Ball& top = integrals[static_cast<std::size_t>(count_ - 1)];
  for (slong taken = 0;; ++taken) {
    last_terms_ = 2 * taken;
    if (taken == kMaximumTerms) return false;
    if (direct.step()) {
      last_terms_ += direct.terms();
      if (!positive_series(sum, top_a_plus_b_, top_a_plus_1_, x, direct.terms(), prec)) {
        return false;
      }
      arb_mul(top, weight, sum, prec);
      arb_div(top, top, a, prec);
      break;
    }
    if (reflected.step()) {
      last_terms_ += reflected.terms();
      if (!positive_series(sum, top_a_plus_b_, b_plus_1_, complement, reflected.terms(), prec)) {
        return false;
      }
      arb_mul(scratch, weight, sum, prec);
      arb_div(scratch, scratch, b, prec);
      arb_sub(top, complete_beta(prec), scratch, prec);
      break;
    }
  }

  // Downward: at step k, weight is x^(a+k) (1-x)^b and the ball a holds a + k.
  for (int k = count_ - 2; k >= 0; --k) {
    const auto index = static_cast<std::size_t>(k);
    arb_div(weight, weight, x, prec);
    arb_sub_si(a, a, 1, prec);
    arb_add(scratch, a, b, prec);
    arb_mul(scratch, scratch, integrals[index + 1], prec);
    arb_add(scratch, scratch, weight, prec);
    arb_div(integrals[index], scratch, a, prec);
  }
  return true;
}

}  // namespace gcrcrit::exact
