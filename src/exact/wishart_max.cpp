// The largest eigenvalue of a real Wishart matrix: de Bruijn's Pfaffian of
// incomplete gamma integrals (wishart_max.h).

#include "exact/wishart_max.h"

#include <arb_hypgeom.h>

#include <cmath>

#include "exact/pfaffian.h"
#include "exact/precision.h"

namespace gcrcrit::exact {
namespace {

// The work of one incomplete gamma function against one multiply-add of the
// Pfaffian, both at the same precision.
constexpr double kGammaWork = 200.0;

}  // namespace

WishartMaxDistribution::WishartMaxDistribution(slong p, double n)
    : p_(p), n_(n), single_(static_cast<std::size_t>(p)),
      paired_(static_cast<std::size_t>(2 * p - 1)) {
  // alpha = (n - p - 1) / 2 exactly: n and p are doubles, their difference
  // is formed in Arb.
  arb_set_d(alpha_, n);
  arb_sub_si(alpha_, alpha_, p + 1, kPointPrecision);
  arb_mul_2exp_si(alpha_, alpha_, -1);
}

// gamma(a_i, u) and 2^-(a_i + a_j) gamma(a_i + a_j, 2u).
void WishartMaxDistribution::gammas(const Ball& u, slong prec) {
  Ball shape, twice;
  arb_mul_2exp_si(twice, u, 1);
  for (slong i = 0; i < p_; ++i) {
    arb_add_si(shape, alpha_, i + 1, prec);
    arb_hypgeom_gamma_lower(single_[i], shape, u, 0, prec);
  }
  Ball scale, two;
  arb_set_ui(two, 2);
  for (slong s = 0; s < 2 * p_ - 1; ++s) {
    // a_i + a_j = 2 alpha + s + 2.
    arb_mul_2exp_si(shape, alpha_, 1);
    arb_add_si(shape, shape, s + 2, prec);
    arb_hypgeom_gamma_lower(paired_[s], shape, twice, 0, prec);
    arb_neg(scale, shape);
    arb_pow(scale, two, scale, prec);
    arb_mul(paired_[s], paired_[s], scale, prec);
  }
}

// A_rc = gamma_r gamma_c - 2 B(a_c, a_r) for r < c, B walked up from
// B(a_r, a_r) = gamma_r^2 / 2 one shape at a time; for odd p, the column
// gamma_r.
void WishartMaxDistribution::fill(BallMatrix& matrix, slong prec) {
  Ball b, shape;
  for (slong r = 0; r < p_; ++r) {
    arb_sqr(b, single_[r], prec);
    arb_mul_2exp_si(b, b, -1);
    for (slong c = r + 1; c < p_; ++c) {
      // B(a_c, a_r) = a_(c-1) B(a_(c-1), a_r) - 2^-(a_(c-1) + a_r) gamma(., 2u),
      // a_(c-1) = alpha + c in zero-based indices.
      arb_add_si(shape, alpha_, c, prec);
      arb_mul(b, b, shape, prec);
      arb_sub(b, b, paired_[(c - 1) + r], prec);
      arb_ptr entry = matrix.entry(r, c);
      arb_mul(entry, single_[r], single_[c], prec);
      arb_submul_si(entry, b, 2, prec);
    }
    if (p_ % 2 == 1) arb_set(matrix.entry(r, p_), single_[r]);
  }
}

// The border of the density: phi_i = u^(a_i - 1) e^-u and v_i = gamma(a_i, u),
// with phi = 0 and v = -1 in the odd border.
void WishartMaxDistribution::fill_border(BallMatrix& matrix, const Ball& u, slong order,
                                         slong prec) {
  Ball power, exponential, shape;
  arb_neg(exponential, u);
  arb_exp(exponential, exponential, prec);
  for (slong i = 0; i < p_; ++i) {
    arb_add_si(shape, alpha_, i, prec);
    arb_pow(power, u, shape, prec);
    arb_mul(matrix.entry(i, order), power, exponential, prec);
    arb_set(matrix.entry(i, order + 1), single_[i]);
  }
  if (p_ % 2 == 1) {
    arb_zero(matrix.entry(p_, order));
    arb_set_si(matrix.entry(p_, order + 1), -1);
  }
  arb_zero(matrix.entry(order, order + 1));
}

// C = pi^(p/2) / prod_i Gamma((n - i + 1) / 2) Gamma((p - i + 1) / 2).
void WishartMaxDistribution::constant(Ball& result, slong prec) const {
  const double magnitude = static_cast<double>(p_) * (n_ + static_cast<double>(p_)) *
                           std::log(n_ + static_cast<double>(p_) + 2.0);
  const slong working = prec + exponent_guard_bits(magnitude);
  Ball term, shape;
  arb_const_pi(term, working);
  arb_log(term, term, working);
  arb_mul_si(result, term, p_, working);
  arb_mul_2exp_si(result, result, -1);
  for (slong i = 1; i <= p_; ++i) {
    arb_set_d(shape, n_);
    arb_sub_si(shape, shape, i - 1, working);
    arb_mul_2exp_si(shape, shape, -1);
    arb_lgamma(term, shape, working);
    arb_sub(result, result, term, working);
    arb_set_si(shape, p_ - i + 1);
    arb_mul_2exp_si(shape, shape, -1);
    arb_lgamma(term, shape, working);
    arb_sub(result, result, term, working);
  }
  arb_exp(result, result, prec);
}

void WishartMaxDistribution::evaluate(Ball& probability, Ball* density, const Ball& u,
                                      slong prec) {
  gammas(u, prec);
  const slong order = p_ + p_ % 2;
  const slong full = density == nullptr ? order : order + 2;
  BallMatrix matrix(full, full);
  fill(matrix, prec);
  Ball scale;
  constant(scale, prec);
  if (density == nullptr) {
    last_lost_bits_ = pfaffian(probability, matrix, order, prec);
  } else {
    fill_border(matrix, u, order, prec);
    last_lost_bits_ = bordered_pfaffian(probability, *density, matrix, order, prec);
    arb_mul(*density, *density, scale, prec);
  }
  arb_mul(probability, probability, scale, prec);
  const double cube = static_cast<double>(full) * static_cast<double>(full) *
                      static_cast<double>(full);
  last_work_ = (cube / 6.0 + kGammaWork * 3.0 * static_cast<double>(p_)) *
               std::pow(limbs(prec), 1.6);
}

}  // namespace gcrcrit::exact
