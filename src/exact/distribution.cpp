#include "exact/distribution.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "exact/beta_weight.h"
#include "exact/log_gamma.h"
#include "exact/pfaffian.h"

namespace gcrcrit::exact {
namespace {

// The lower-tail bound only has to be a bound; 128 bits leave some 80 bits
// after the log-gammas of shapes up to 1e15 in the normalising constant.
constexpr slong kTailBoundPrecision = 128;

void set_unit_interval(Ball& ball) {
  arb_set_si(ball, 1);
  arb_mul_2exp_si(ball, ball, -1);
  mag_set_ui_2exp_si(arb_radref(ball.get()), 1, -1);
}

// Ball of the rational value plus half an integer: value + halves / 2.
void set_plus_halves(Ball& ball, const Rational& value, slong halves, slong prec) {
  Ball half;
  arb_set_si(half, halves);
  arb_mul_2exp_si(half, half, -1);
  arb_set_fmpq(ball, value, prec);
  arb_add(ball, ball, half, prec);
}

// log prod_(i<count) (z)_i, count >= 1, with the rising factorials (z)_i.
void log_rising_chain(Ball& log_product, const Ball& z, slong count, slong prec) {
  Ball rising, product, factor;
  arb_one(rising);
  arb_one(product);
  for (slong i = 1; i < count; ++i) {
    arb_add_si(factor, z, i - 1, prec);
    arb_mul(rising, rising, factor, prec);
    arb_mul(product, product, rising, prec);
  }
  arb_log(log_product, product, prec);
}

// sum of lgamma(z + j/2) for j = 0 .. count-1, count >= 1: the chains in steps
// of 1 from z and from z + 1/2, each as c lgamma(start) + log prod_(i<c) (start)_i
// (two multiplications a term instead of one lgamma each), with their first
// terms joined by Legendre's duplication formula (DLMF 5.5.5)
//   lgamma(z) + lgamma(z + 1/2) = lgamma(2z) + (1 - 2z) ln 2 + ln sqrt(pi),
// so that an even count takes one log-gamma and an odd count two.
void half_step_lgamma_sum(Ball& sum, const Ball& z, slong count, slong prec) {
  const slong whole = (count + 1) / 2;  // terms from z
  const slong halves = count / 2;       // terms from z + 1/2
  Ball shifted, term, constant;
  log_rising_chain(sum, z, whole, prec);
  if (halves > 0) {
    arb_one(shifted);
    arb_mul_2exp_si(shifted, shifted, -1);
    arb_add(shifted, z, shifted, prec);
    log_rising_chain(term, shifted, halves, prec);
    arb_add(sum, sum, term, prec);
    // halves (lgamma(2z) + (1 - 2z) ln 2 + ln sqrt(pi)), ln sqrt(pi) as
    // ln sqrt(2 pi) - (ln 2) / 2.
    arb_mul_2exp_si(shifted, z, 1);
    log_gamma(term, shifted, prec);
    arb_const_log2(constant, prec);
    arb_sub_si(shifted, shifted, 1, prec);
    arb_submul(term, shifted, constant, prec);
    arb_mul_2exp_si(constant, constant, -1);
    arb_sub(term, term, constant, prec);
    arb_const_log_sqrt2pi(constant, prec);
    arb_add(term, term, constant, prec);
    arb_addmul_si(sum, term, halves, prec);
  }
  if (whole > halves) {
    log_gamma(term, z, prec);
    arb_add(sum, sum, term, prec);
  }
}

// A probability lies in [0, 1]; an indeterminate ball (a pivot containing
// zero at too low a precision) says no more than that.
void clip_to_unit_interval(Ball& probability, slong prec) {
  Ball unit, clipped;
  set_unit_interval(unit);
  if (arb_is_finite(probability) && arb_intersection(clipped, probability, unit, prec)) {
    arb_swap(probability, clipped);
  } else {
    arb_swap(probability, unit);
  }
}

}  // namespace

using Rung = IncompleteBetaLadder::Rung;

LargestRootDistribution::LargestRootDistribution(int s, double m, double n)
    : s_(s),
      m_(m),
      n_(n),
      lower_{IncompleteBetaLadder(m_.plus(1), n_.plus(1), s, Rung::kFirstParameter),
             IncompleteBetaLadder(m_.times(2).plus(2), n_.times(2).plus(2), 2 * s - 1,
                                  Rung::kFirstParameter),
             false},
      upper_{IncompleteBetaLadder(m_.plus(1), n_.plus(1), s, Rung::kSecondParameter),
             IncompleteBetaLadder(m_.times(2).plus(2), n_.times(2).plus(2), 2 * s - 1,
                                  Rung::kSecondParameter),
             true},
      b_(static_cast<std::size_t>(s)),
      c_(static_cast<std::size_t>(2 * s - 1)) {}

void LargestRootDistribution::log_normalising_constant(Ball& log_k, slong prec) const {
  const Rational zero(0.0);
  const Rational m_plus_n = m_.plus(n_);
  Ball argument, term;

  arb_set_si(argument, s_ + 1);
  arb_lgamma(log_k, argument, prec);
  arb_set_si(argument, 3);
  arb_mul_2exp_si(argument, argument, -1);
  arb_lgamma(term, argument, prec);
  arb_mul_si(term, term, s_, prec);
  arb_add(log_k, log_k, term, prec);  // + s lgamma(3/2)
  // - sum_j lgamma(m + 1 + j/2) - lgamma(n + 1 + j/2) - lgamma(1 + (j+1)/2)
  //   + lgamma(m + n + 2 + (s+j-1)/2), each sum in steps of 1/2.
  struct Family {
    const Rational& base;
    slong first_halves;
    int sign;
  };
  const Family families[] = {{m_, 2, -1}, {n_, 2, -1}, {zero, 3, -1}, {m_plus_n, 3 + s_, +1}};
  for (const Family& family : families) {
    set_plus_halves(argument, family.base, family.first_halves, prec);
    half_step_lgamma_sum(term, argument, s_, prec);
    if (family.sign < 0) {
      arb_sub(log_k, log_k, term, prec);
    } else {
      arb_add(log_k, log_k, term, prec);
    }
  }
}

// log K to an absolute 2^-prec: the log-gammas sum to less than
// 64 s (m + n + s + 3) in magnitude.
slong LargestRootDistribution::guarded_constant_precision(slong prec) const {
  const double shapes = std::fabs(fmpq_get_d(m_)) + std::fabs(fmpq_get_d(n_));
  return prec + exponent_guard_bits(64.0 * s_ * (shapes + static_cast<double>(s_) + 3.0));
}

const Ball& LargestRootDistribution::log_constant(slong prec) {
  prec = std::max(prec, guarded_constant_precision(reserved_prec_));
  if (log_constant_prec_ < prec) {
    log_normalising_constant(log_constant_, prec);
    log_constant_prec_ = prec;
  }
  return log_constant_;
}

void LargestRootDistribution::constant_estimate(Ball& constant, slong prec) const {
  log_normalising_constant(constant, guarded_constant_precision(prec));
  arb_exp(constant, constant, prec);
}

const Ball& LargestRootDistribution::normalising_constant(slong prec) {
  if (constant_prec_ == prec) return constant_;
  arb_exp(constant_, log_constant(guarded_constant_precision(prec)), prec);
  constant_prec_ = prec;
  return constant_;
}

const Ball& LargestRootDistribution::bound_log_constant() {
  if (!bound_log_constant_known_) {
    arb_set_round(bound_log_constant_, log_constant(kTailBoundPrecision), kTailBoundPrecision);
    bound_log_constant_known_ = true;
  }
  return bound_log_constant_;
}

// The power-law bound (K / s!) x^(s(s-1)/2) B_x(m + 1, n + 1)^s, false beyond
// the bulk of B_x.
bool LargestRootDistribution::power_law_bound(Ball& bound, const Ball& x) {
  if (!power_law_constant_known_) {
    Ball log_factorial;
    arb_set(power_law_constant_, bound_log_constant());
    arb_set_si(log_factorial, s_ + 1);
    arb_lgamma(log_factorial, log_factorial, kTailBoundPrecision);
    arb_sub(power_law_constant_, power_law_constant_, log_factorial, kTailBoundPrecision);
    arb_exp(power_law_constant_, power_law_constant_, kTailBoundPrecision);
    power_law_constant_known_ = true;
  }
  // B_x(A, b) <= x^A (1-x)^b / (A (1 - rho)), A = m + 1, b = n + 1, with
  // rho = max(x (A + b) / (A + 1), x) bounding the ratios of the series terms.
  Ball one, a, b, rho, complement, power, integral;
  arb_one(one);
  arb_set_fmpq(a, m_.plus(1), kTailBoundPrecision);
  arb_set_fmpq(b, n_.plus(1), kTailBoundPrecision);
  arb_add(rho, a, b, kTailBoundPrecision);
  arb_add_si(power, a, 1, kTailBoundPrecision);
  arb_div(rho, rho, power, kTailBoundPrecision);
  arb_mul(rho, rho, x, kTailBoundPrecision);
  arb_max(rho, rho, x, kTailBoundPrecision);
  arb_sub(rho, one, rho, kTailBoundPrecision);  // 1 - rho
  if (!arb_is_positive(rho)) return false;
  arb_sub(complement, one, x, kTailBoundPrecision);
  arb_pow(integral, x, a, kTailBoundPrecision);
  arb_pow(power, complement, b, kTailBoundPrecision);
  arb_mul(integral, integral, power, kTailBoundPrecision);
  arb_div(integral, integral, a, kTailBoundPrecision);
  arb_div(integral, integral, rho, kTailBoundPrecision);

  const auto roots = static_cast<ulong>(s_);
  arb_pow_ui(integral, integral, roots, kTailBoundPrecision);
  arb_pow_ui(power, x, roots * (roots - 1) / 2, kTailBoundPrecision);
  arb_mul(bound, integral, power, kTailBoundPrecision);
  arb_mul(bound, bound, power_law_constant_, kTailBoundPrecision);
  return arb_is_finite(bound) != 0;
}

// The packing bound (K / s!) L_s w(x)^s / kappa^(s(s+1)/2), for m, n >= 0 and
// kappa = m / x - n / (1 - x) > 0; false otherwise.
bool LargestRootDistribution::packing_bound(Ball& bound, const Ball& x) {
  if (fmpq_sgn(m_) < 0 || fmpq_sgn(n_) < 0) return false;
  if (!packing_constant_known_) {
    // (K / s!) L_s, with g_j = Gamma(1 + j/2) from g_0 = 1, g_1 = sqrt(pi) / 2
    // and g_(j+2) = (1 + j/2) g_j: L_s = prod_(j<s) g_j g_(j+1) / g_1.
    Ball log_factorial, g_previous, g_current, g_next, g_one, factor;
    arb_set_si(log_factorial, s_ + 1);
    arb_lgamma(log_factorial, log_factorial, kTailBoundPrecision);
    arb_sub(packing_constant_, bound_log_constant(), log_factorial, kTailBoundPrecision);
    arb_exp(packing_constant_, packing_constant_, kTailBoundPrecision);
    arb_const_sqrt_pi(g_one, kTailBoundPrecision);
    arb_mul_2exp_si(g_one, g_one, -1);
    arb_one(g_previous);
    arb_set(g_current, g_one);
    for (int j = 0; j < s_; ++j) {
      arb_mul(factor, g_previous, g_current, kTailBoundPrecision);
      arb_div(factor, factor, g_one, kTailBoundPrecision);
      arb_mul(packing_constant_, packing_constant_, factor, kTailBoundPrecision);
      // g_(j+2) = (1 + j/2) g_j = (j + 2) g_j / 2
      arb_mul_si(g_next, g_previous, j + 2, kTailBoundPrecision);
      arb_mul_2exp_si(g_next, g_next, -1);
      arb_swap(g_previous, g_current);
      arb_swap(g_current, g_next);
    }
    packing_constant_known_ = true;
  }
  Ball one, m, n, complement, kappa, scratch, weight;
  arb_one(one);
  arb_set_fmpq(m, m_, kTailBoundPrecision);
  arb_set_fmpq(n, n_, kTailBoundPrecision);
  arb_sub(complement, one, x, kTailBoundPrecision);
  arb_div(kappa, m, x, kTailBoundPrecision);
  arb_div(scratch, n, complement, kTailBoundPrecision);
  arb_sub(kappa, kappa, scratch, kTailBoundPrecision);
  if (!arb_is_positive(kappa)) return false;
  arb_pow(weight, x, m, kTailBoundPrecision);
  arb_pow(scratch, complement, n, kTailBoundPrecision);
  arb_mul(weight, weight, scratch, kTailBoundPrecision);

  const auto roots = static_cast<ulong>(s_);
  arb_pow_ui(weight, weight, roots, kTailBoundPrecision);
  arb_pow_ui(scratch, kappa, roots * (roots + 1) / 2, kTailBoundPrecision);
  arb_div(bound, weight, scratch, kTailBoundPrecision);
  arb_mul(bound, bound, packing_constant_, kTailBoundPrecision);
  return arb_is_finite(bound) != 0;
}

bool LargestRootDistribution::lower_tail_bound(Ball& bound, const Ball& x) {
  Ball one, other;
  arb_one(one);
  if (!arb_is_positive(x) || !arb_lt(x, one)) return false;
  const bool power_law = power_law_bound(bound, x);
  if (!packing_bound(other, x)) return power_law;
  if (!power_law || arb_lt(other, bound)) arb_swap(bound, other);
  return true;
}

// Points above 1/2 lie nearer 1 than 0: there the functions (1-t)^i differ
// most on the mass that counts.
LargestRootDistribution::Basis& LargestRootDistribution::basis_for(const Ball& x) {
  Ball half;
  arb_one(half);
  arb_mul_2exp_si(half, half, -1);
  return arb_gt(x, half) ? upper_ : lower_;
}

void LargestRootDistribution::fill_matrix(BallMatrix& matrix, const Basis& basis, slong prec) {
  // The recurrence factors m + j + 1 (n + j + 1 in the upper basis) and
  // 1 / (m + n + j + 2) for j = 0 .. s-2: a product in the loop below costs a
  // third of a division.
  Ball first_factor, second_factor, u, product;
  arb_set_fmpq(first_factor, basis.upper ? n_ : m_, prec);
  arb_set_fmpq(second_factor, m_.plus(n_), prec);
  std::vector<Ball> numerator(static_cast<std::size_t>(s_));
  std::vector<Ball> reciprocal(static_cast<std::size_t>(s_));
  for (int j = 0; j + 1 < s_; ++j) {
    const auto index = static_cast<std::size_t>(j);
    arb_add_si(numerator[index], first_factor, j + 1, prec);
    arb_add_si(reciprocal[index], second_factor, j + 2, prec);
    arb_inv(reciprocal[index], reciprocal[index], prec);
  }

  for (int i = 0; i < s_; ++i) {
    const Ball& b_i = b_[static_cast<std::size_t>(i)];
    arb_sqr(u, b_i, prec);
    arb_mul_2exp_si(u, u, -1);
    for (int j = i; j <= s_ - 2; ++j) {
      const auto index = static_cast<std::size_t>(j);
      arb_mul(u, u, numerator[index], prec);
      if (basis.upper) {
        arb_add(u, u, c_[static_cast<std::size_t>(i + j)], prec);
      } else {
        arb_sub(u, u, c_[static_cast<std::size_t>(i + j)], prec);
      }
      arb_mul(u, u, reciprocal[index], prec);
      arb_mul(product, b_i, b_[index + 1], prec);
      arb_submul_si(product, u, 2, prec);
      arb_swap(matrix.entry(i, j + 1), product);
    }
    if (s_ % 2 == 1) arb_set(matrix.entry(i, s_), b_i);
  }
}

// The integrals b_i and c_k (g_i and d_k) of the basis at x; false beyond the
// allowance.
bool LargestRootDistribution::integrate(Basis& basis, const Ball& x, slong prec, double allowance) {
  Ball weight;
  bool summed = basis.single.evaluate_with_weight(b_, x, prec, allowance, weight, false);
  last_work_ = basis.single.last_work();
  if (summed) {
    // The anchors of c_k (d_k) have twice the shapes of those of b_i (g_i):
    // their weight is the square.
    arb_sqr(weight, weight, prec);
    summed = basis.paired.evaluate_with_weight(c_, x, prec, allowance - last_work_, weight, true);
    last_work_ += basis.paired.last_work();
  }
  return summed;
}

// K Pf(A) at x (with the sign of the basis), of A bordered by the columns phi
// and v for the density; false beyond the allowance.  x lies in (0, 1).
bool LargestRootDistribution::scaled_pfaffian(Ball& result, const Ball& x, slong prec,
                                              double allowance, bool bordered) {
  Basis& basis = basis_for(x);
  if (!integrate(basis, x, prec, allowance)) return false;
  const slong order = s_ + s_ % 2 + (bordered ? 2 : 0);
  BallMatrix matrix(order, order);
  fill_matrix(matrix, basis, prec);
  if (bordered) fill_border(matrix, basis, x, prec);
  last_lost_bits_ = pfaffian(result, matrix, order, prec);
  scale(result, basis, prec);
  return true;
}

// K times a Pfaffian of the basis, with the sign of the change of basis.
void LargestRootDistribution::scale(Ball& pfaffian_value, const Basis& basis, slong prec) {
  arb_mul(pfaffian_value, pfaffian_value, normalising_constant(prec), prec);
  // The determinant of the change from t^i to (1-t)^i.
  if (basis.upper && (s_ / 2) % 2 == 1) arb_neg(pfaffian_value, pfaffian_value);
}

bool LargestRootDistribution::evaluate(Ball& probability, const Ball& x, slong prec,
                                       double allowance) {
  last_work_ = 0.0;
  last_lost_bits_.reset();
  if (arb_is_nonpositive(x)) {
    arb_zero(probability);
    return true;
  }
  Ball one;
  arb_one(one);
  if (arb_ge(x, one)) {
    arb_one(probability);
    return true;
  }
  if (!arb_is_positive(x) || !arb_lt(x, one)) {
    set_unit_interval(probability);
    return true;
  }
  if (!scaled_pfaffian(probability, x, prec, allowance, false)) {
    set_unit_interval(probability);
    return false;
  }
  clip_to_unit_interval(probability, prec);
  return true;
}

bool LargestRootDistribution::evaluate_with_density(Ball& probability, Ball& density,
                                                    const Ball& x, slong prec, double allowance) {
  Ball one;
  arb_one(one);
  if (!arb_is_positive(x) || !arb_lt(x, one)) {
    arb_indeterminate(density);
    return evaluate(probability, x, prec, allowance);
  }
  last_work_ = 0.0;
  last_lost_bits_.reset();
  Basis& basis = basis_for(x);
  if (!integrate(basis, x, prec, allowance)) {
    set_unit_interval(probability);
    arb_indeterminate(density);
    return false;
  }
  const slong order = s_ + s_ % 2;
  BallMatrix matrix(order + 2, order + 2);
  fill_matrix(matrix, basis, prec);
  fill_border(matrix, basis, x, prec);
  last_lost_bits_ = bordered_pfaffian(probability, density, matrix, order, prec);
  scale(probability, basis, prec);
  scale(density, basis, prec);
  clip_to_unit_interval(probability, prec);
  return true;
}

// The columns phi and v of the density's bordered matrix (order s + s mod 2
// and the next): phi_i = f_i(x), v_i = b_i (g_i), and for odd s phi_s = 0,
// v_s = -1.
void LargestRootDistribution::fill_border(BallMatrix& matrix, const Basis& basis, const Ball& x,
                                          slong prec) const {
  const slong order = s_ + s_ % 2;
  Ball one, complement, m, n, weight;
  arb_one(one);
  arb_sub(complement, one, x, prec);
  arb_set_fmpq(m, m_, prec);
  arb_set_fmpq(n, n_, prec);
  weight_of(weight, x, complement, m, n, prec);
  const Ball& step = basis.upper ? complement : x;
  for (int i = 0; i < s_; ++i) {
    arb_set(matrix.entry(i, order), weight);
    arb_set(matrix.entry(i, order + 1), b_[static_cast<std::size_t>(i)]);
    arb_mul(weight, weight, step, prec);
  }
  if (s_ % 2 == 1) arb_set_si(matrix.entry(s_, order + 1), -1);
}

bool LargestRootDistribution::evaluate_density(Ball& density, const Ball& x, slong prec,
                                               double allowance) {
  last_work_ = 0.0;
  last_lost_bits_.reset();
  Ball one;
  arb_one(one);
  if (arb_is_nonpositive(x) || arb_ge(x, one)) {
    arb_zero(density);
    return true;
  }
  if (!arb_is_positive(x) || !arb_lt(x, one)) {
    arb_indeterminate(density);
    return true;
  }
  if (!scaled_pfaffian(density, x, prec, allowance, true)) {
    arb_indeterminate(density);
    return false;
  }
  return true;
}

}  // namespace gcrcrit::exact
