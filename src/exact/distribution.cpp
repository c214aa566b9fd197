#include "exact/distribution.h"

#include <cstddef>

#include "exact/pfaffian.h"

namespace gcrcrit::exact {
namespace {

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

// sum of lgamma(z + i) for i = 0 .. count-1, count >= 1, as
// count lgamma(z) + log prod_(i<count) (z)_i with the rising factorials (z)_i:
// two lgamma-free multiplications a term instead of one lgamma each.
void lgamma_chain_sum(Ball& sum, const Ball& z, slong count, slong prec) {
  Ball rising, product, factor;
  arb_lgamma(sum, z, prec);
  arb_mul_si(sum, sum, count, prec);
  arb_one(rising);
  arb_one(product);
  for (slong i = 1; i < count; ++i) {
    arb_add_si(factor, z, i - 1, prec);
    arb_mul(rising, rising, factor, prec);
    arb_mul(product, product, rising, prec);
  }
  arb_log(factor, product, prec);
  arb_add(sum, sum, factor, prec);
}

}  // namespace

LargestRootDistribution::LargestRootDistribution(int s, double m, double n)
    : s_(s),
      m_(m),
      n_(n),
      single_(m_.plus(1), n_.plus(1), s),
      paired_(m_.times(2).plus(2), n_.times(2).plus(2), 2 * s - 1),
      b_(static_cast<std::size_t>(s)),
      c_(static_cast<std::size_t>(2 * s - 1)) {}

const Ball& LargestRootDistribution::normalising_constant(slong prec) {
  if (constant_prec_ == prec) return constant_;
  const Rational zero(0.0);
  const Rational m_plus_n = m_.plus(n_);
  Ball log_k, argument, term;

  arb_set_si(argument, s_ + 1);
  arb_lgamma(log_k, argument, prec);
  arb_set_si(argument, 3);
  arb_mul_2exp_si(argument, argument, -1);
  arb_lgamma(term, argument, prec);
  arb_mul_si(term, term, s_, prec);
  arb_add(log_k, log_k, term, prec);  // + s lgamma(3/2)
  // - sum_j lgamma(m + 1 + j/2) - lgamma(n + 1 + j/2) - lgamma(1 + (j+1)/2)
  //   + lgamma(m + n + 2 + (s+j-1)/2), each sum as two chains in steps of 1.
  struct Family {
    const Rational& base;
    slong first_halves;
    int sign;
  };
  const Family families[] = {{m_, 2, -1}, {n_, 2, -1}, {zero, 3, -1}, {m_plus_n, 3 + s_, +1}};
  for (const Family& family : families) {
    for (slong parity = 0; parity < 2 && parity < s_; ++parity) {
      set_plus_halves(argument, family.base, family.first_halves + parity, prec);
      lgamma_chain_sum(term, argument, (s_ - parity + 1) / 2, prec);
      if (family.sign < 0) {
        arb_sub(log_k, log_k, term, prec);
      } else {
        arb_add(log_k, log_k, term, prec);
      }
    }
  }
  arb_exp(constant_, log_k, prec);
  constant_prec_ = prec;
  return constant_;
}

void LargestRootDistribution::fill_matrix(BallMatrix& matrix, slong prec) {
  // The recurrence factors m + j + 1 and m + n + j + 2 for j = 0 .. s-2.
  Ball first_factor, second_factor, u, product;
  arb_set_fmpq(first_factor, m_, prec);
  arb_set_fmpq(second_factor, m_.plus(n_), prec);
  std::vector<Ball> numerator(static_cast<std::size_t>(s_));
  std::vector<Ball> denominator(static_cast<std::size_t>(s_));
  for (int j = 0; j + 1 < s_; ++j) {
    arb_add_si(numerator[static_cast<std::size_t>(j)], first_factor, j + 1, prec);
    arb_add_si(denominator[static_cast<std::size_t>(j)], second_factor, j + 2, prec);
  }

  for (int i = 0; i < s_; ++i) {
    const Ball& b_i = b_[static_cast<std::size_t>(i)];
    arb_sqr(u, b_i, prec);
    arb_mul_2exp_si(u, u, -1);
    for (int j = i; j <= s_ - 2; ++j) {
      const auto index = static_cast<std::size_t>(j);
      arb_mul(u, u, numerator[index], prec);
      arb_sub(u, u, c_[static_cast<std::size_t>(i + j)], prec);
      arb_div(u, u, denominator[index], prec);
      arb_mul(product, b_i, b_[index + 1], prec);
      arb_submul_si(product, u, 2, prec);
      arb_swap(matrix.entry(i, j + 1), product);
    }
    if (s_ % 2 == 1) arb_set(matrix.entry(i, s_), b_i);
  }
}

bool LargestRootDistribution::evaluate(Ball& probability, const Ball& x, slong prec) {
  series_terms_ = 0;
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

  const bool summed = single_.evaluate(b_, x, prec) && paired_.evaluate(c_, x, prec);
  series_terms_ = single_.last_terms() + paired_.last_terms();
  if (!summed) {
    set_unit_interval(probability);
    return false;
  }
  const slong order = s_ + s_ % 2;
  BallMatrix matrix(order, order);
  fill_matrix(matrix, prec);
  pfaffian(probability, matrix, order, prec);
  arb_mul(probability, probability, normalising_constant(prec), prec);

  // A probability lies in [0, 1]; an indeterminate ball (a pivot containing
  // zero at too low a precision) says no more than that.
  Ball unit, clipped;
  set_unit_interval(unit);
  if (arb_is_finite(probability) && arb_intersection(clipped, probability, unit, prec)) {
    arb_swap(probability, clipped);
  } else {
    arb_swap(probability, unit);
  }
  return true;
}

}  // namespace gcrcrit::exact
