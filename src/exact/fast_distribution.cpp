#include "exact/fast_distribution.h"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "exact/beta_weight.h"
#include "exact/double_double.h"
#include "exact/log_gamma.h"

namespace gcrcrit::exact {
namespace {

// Shapes are multiples of 2^-kShapeFractionBits below 2^kShapeMagnitudeBits,
// so that every sum of shapes and small integers the formula forms is a
// double (53 bits hold 10 + 40 and the few carries).
constexpr int kShapeFractionBits = 10;
constexpr double kShapeMagnitude = 0x1p30;
constexpr double kSmallestPoint = 0x1p-40;
constexpr long kMaximumSeriesTerms = 4096;
// The series' rest is cut 2^-kCutBits below its sum: far below what the
// Pfaffian can use of 106 bits.
constexpr double kCutRatio = 0x1p-115;
constexpr double kMargin = 0x1p-50;
// The precision of the scale: K, the weights and complete beta integrals only
// multiply the result, whose callers need a few dozen bits; the upper basis'
// omega enters the matrix and takes double-double's bits.
constexpr slong kScalePrecision = 128;
// K only scales the result.
constexpr slong kConstantPrecision = 64;

// The cost model, in the units of certification.h (about a nanosecond here):
// a series term, a multiply-add of the elimination, and the scale's Arb
// operations.
constexpr double kTermUnits = 25.0;
constexpr double kEliminationUnits = 30.0;
constexpr double kScaleUnits = 4000.0;

bool is_fast_shape(double shape) {
  const double scaled = std::ldexp(shape, kShapeFractionBits);
  return std::fabs(shape) < kShapeMagnitude && scaled == std::floor(scaled);
}

// sum_k (p)_k / (q)_k z^k for p, q > 0 with exact p + k, q + k, and a double
// 0 < z <= 1/2 (see the header for the bound); nullopt beyond
// kMaximumSeriesTerms terms or the safe range.  `terms` counts the terms.
std::optional<DoubleBall> positive_series(double p, double q, double z, long& terms) {
  Dd term{1.0, 0.0}, sum{1.0, 0.0};
  for (long k = 0; k < kMaximumSeriesTerms; ++k) {
    const double shift = static_cast<double>(k);
    term = dd_div(dd_mul(dd_mul(term, z), p + shift), q + shift);
    // The rest bound is at least the term: no cut while the term is above it.
    if (term.hi <= kCutRatio * sum.hi) {
      const double next_ratio = z * (p + shift + 1.0) / (q + shift + 1.0);
      const double rho = (next_ratio > z ? next_ratio : z) * (1.0 + kMargin);
      const double below = (1.0 - rho) * (1.0 - kMargin);
      const double rest = term.hi * (1.0 + kMargin) / below * (1.0 + kMargin);
      if (rho < 1.0 && rest <= kCutRatio * sum.hi) {
        terms += k + 1;
        const double summed = static_cast<double>(k + 1);
        const double error = 20.0 * summed * kUnitRoundoffSquared * sum.hi * (1.0 + kMargin);
        const DoubleBall result(sum, (rest + error) * (1.0 + kMargin));
        if (!result.in_safe_range() || !(term.hi > 0x1p-900)) return std::nullopt;
        return result;
      }
    }
    sum = dd_add(sum, term);
    if (!(sum.hi < 0x1p900)) return std::nullopt;
  }
  terms += kMaximumSeriesTerms;
  return std::nullopt;
}

DoubleBall to_double_ball(const Ball& ball) {
  // hi + lo nearest the midpoint; what they leave of it joins the radius.
  arf_t part, rest;
  arf_init(part);
  arf_init(rest);
  const double hi = arf_get_d(arb_midref(ball.get()), ARF_RND_NEAR);
  arf_set_d(part, hi);
  arf_sub(rest, arb_midref(ball.get()), part, ARF_PREC_EXACT, ARF_RND_DOWN);
  const double lo = arf_get_d(rest, ARF_RND_NEAR);
  arf_set_d(part, lo);
  arf_sub(rest, rest, part, ARF_PREC_EXACT, ARF_RND_DOWN);
  mag_t bound, left;
  mag_init(bound);
  mag_init(left);
  arf_get_mag(left, rest);
  mag_add(bound, arb_radref(ball.get()), left);
  const double radius = mag_get_d(bound);  // rounded up
  mag_clear(left);
  mag_clear(bound);
  arf_clear(rest);
  arf_clear(part);
  return DoubleBall({hi, lo}, radius);
}

void to_ball(Ball& ball, const DoubleBall& value, slong exponent) {
  Ball low;
  arb_set_d(ball, value.mid().hi);
  arb_set_d(low, value.mid().lo);
  arb_add(ball, ball, low, ARF_PREC_EXACT);
  mag_t radius;
  mag_init(radius);
  mag_set_d(radius, value.rad());
  arb_add_error_mag(ball, radius);
  mag_clear(radius);
  arb_mul_2exp_si(ball, ball, exponent);
}

// The skew matrix of even order in full storage, row-major.
class SkewMatrix {
 public:
  explicit SkewMatrix(int order)
      : order_(order), entries_(static_cast<std::size_t>(order) * static_cast<std::size_t>(order)) {}
  DoubleBall& at(int i, int j) {
    return entries_[static_cast<std::size_t>(i) * static_cast<std::size_t>(order_) +
                    static_cast<std::size_t>(j)];
  }
  void set(int i, int j, const DoubleBall& value) {
    at(i, j) = value;
    at(j, i) = -value;
  }
  int order() const { return order_; }
  void exchange(int p, int q) {
    for (int r = 0; r < order_; ++r) std::swap(at(p, r), at(q, r));
    for (int r = 0; r < order_; ++r) std::swap(at(r, p), at(r, q));
  }

 private:
  int order_;
  std::vector<DoubleBall> entries_;
};

// Pf of the matrix (destroyed) as mantissa 2^exponent: skew elimination with
// full pivoting on the midpoints, as the double-precision formula; nullopt
// where a pivot holds zero or leaves the safe range.
std::optional<DoubleBall> skew_pfaffian(SkewMatrix& a, slong& exponent) {
  const int order = a.order();
  DoubleBall result = DoubleBall::exact(1.0);
  exponent = 0;
  for (int k = 0; k + 1 < order; k += 2) {
    int best_i = k, best_j = k + 1;
    for (int i = k; i < order; ++i) {
      for (int j = i + 1; j < order; ++j) {
        if (std::fabs(a.at(i, j).hi()) > std::fabs(a.at(best_i, best_j).hi())) {
          best_i = i;
          best_j = j;
        }
      }
    }
    if (best_i != k) {
      a.exchange(k, best_i);
      result = -result;
      if (best_j == k) best_j = best_i;
    }
    if (best_j != k + 1) {
      a.exchange(k + 1, best_j);
      result = -result;
    }
    const DoubleBall pivot = a.at(k, k + 1);
    if (!pivot.in_safe_range()) return std::nullopt;
    result = result * pivot;
    int shift = 0;
    std::frexp(result.hi(), &shift);
    result = result.scaled(-shift);
    exponent += shift;
    for (int i = k + 2; i < order; ++i) {
      const DoubleBall first = a.at(k + 1, i) / pivot;
      const DoubleBall second = a.at(k, i) / pivot;
      for (int j = i + 1; j < order; ++j) {
        a.set(i, j, a.at(i, j) + first * a.at(k, j) - second * a.at(k + 1, j));
      }
    }
  }
  if (!result.finite()) return std::nullopt;
  return result;
}

// x^a (1-x)^b in Arb, for a double x.
void weight_at(Ball& weight, double x, double a, double b) {
  Ball point, complement, a_ball, b_ball;
  arb_set_d(point, x);
  arb_one(complement);
  arb_sub(complement, complement, point, ARF_PREC_EXACT);
  arb_set_d(a_ball, a);
  arb_set_d(b_ball, b);
  weight_of(weight, point, complement, a_ball, b_ball, kScalePrecision);
}

}  // namespace

// The scaled integrals of one basis at x, and the scale B in Arb.
struct FastDistribution::Scaled {
  std::vector<DoubleBall> single;  // b_i / B or g_i / B
  std::vector<DoubleBall> paired;  // c_k / B^2 or d_k / B^2
  Ball scale;
  bool upper = false;
  long terms = 0;
};

bool FastDistribution::accepts(const Parameters& parameters) {
  return parameters.s >= 1 && parameters.s <= kMaximumFastRoots && is_fast_shape(parameters.m) &&
         is_fast_shape(parameters.n);
}

FastDistribution::FastDistribution(const Parameters& parameters)
    : s_(parameters.s), m_(parameters.m), n_(parameters.n) {}

const Ball& FastDistribution::constant(LargestRootDistribution& exact) {
  if (!constant_) {
    constant_.emplace();
    exact.constant_estimate(*constant_, kConstantPrecision);
  }
  return *constant_;
}

void FastDistribution::prepare_upper_constants() {
  if (complete_beta_) return;
  // log B(a, b) to an absolute 2^-kScalePrecision: lgamma(z) < 64 z.
  const slong guarded =
      kScalePrecision + exponent_guard_bits(128.0 * (std::fabs(m_) + std::fabs(n_) + 4.0));
  const auto log_beta = [guarded](Ball& result, double a, double b) {
    Ball shape, term;
    arb_set_d(shape, a);
    log_gamma(result, shape, guarded);
    arb_set_d(shape, b);
    log_gamma(term, shape, guarded);
    arb_add(result, result, term, guarded);
    arb_set_d(shape, a + b);
    log_gamma(term, shape, guarded);
    arb_sub(result, result, term, guarded);
  };
  Ball single, paired;
  log_beta(single, m_ + 1.0, n_ + 1.0);
  log_beta(paired, 2.0 * m_ + 2.0, 2.0 * n_ + 2.0);
  arb_submul_si(paired, single, 2, guarded);
  complete_beta_.emplace();
  arb_exp(*complete_beta_, single, kScalePrecision);
  paired_ratio_.emplace();
  arb_exp(*paired_ratio_, paired, kScalePrecision);
}

bool FastDistribution::lower_basis(Scaled& scaled, double x) {
  const double a = m_ + static_cast<double>(s_), b = n_ + 1.0;
  const auto single_sum = positive_series(a + b, a + 1.0, x, scaled.terms);
  if (!single_sum) return false;
  const auto paired_sum = positive_series(2.0 * (a + b), 2.0 * a + 1.0, x, scaled.terms);
  if (!paired_sum) return false;
  const DoubleBall omega = DoubleBall::exact(a) / *single_sum;
  const DoubleBall inverse = DoubleBall::exact(1.0) / x;

  const auto count = static_cast<std::size_t>(s_);
  scaled.single.assign(count, DoubleBall::exact(1.0));
  DoubleBall weight = omega;
  for (int k = s_ - 2; k >= 0; --k) {
    const auto index = static_cast<std::size_t>(k);
    const double shape = m_ + 1.0 + static_cast<double>(k);
    weight = weight * inverse;
    scaled.single[index] = (scaled.single[index + 1] * (shape + b) + weight) / shape;
  }
  scaled.paired.assign(2 * count - 1, DoubleBall());
  weight = omega * omega;
  scaled.paired.back() = weight * *paired_sum / (2.0 * a);
  for (int k = 2 * s_ - 3; k >= 0; --k) {
    const auto index = static_cast<std::size_t>(k);
    const double shape = 2.0 * m_ + 2.0 + static_cast<double>(k);
    weight = weight * inverse;
    scaled.paired[index] = (scaled.paired[index + 1] * (shape + 2.0 * b) + weight) / shape;
  }
  // B = x^a (1-x)^b S_1 / a.
  Ball sum;
  weight_at(scaled.scale, x, a, b);
  to_ball(sum, *single_sum, 0);
  arb_mul(scaled.scale, scaled.scale, sum, kScalePrecision);
  arb_set_d(sum, a);
  arb_div(scaled.scale, scaled.scale, sum, kScalePrecision);
  return true;
}

bool FastDistribution::upper_basis(Scaled& scaled, double x) {
  const double a = m_ + 1.0, b = n_ + 1.0, z = 1.0 - x;  // exact for x >= 1/2
  const auto single_sum = positive_series(a + b, b + 1.0, z, scaled.terms);
  if (!single_sum) return false;
  const auto paired_sum = positive_series(2.0 * (a + b), 2.0 * b + 1.0, z, scaled.terms);
  if (!paired_sum) return false;
  prepare_upper_constants();
  Ball weight;
  weight_at(weight, x, a, b);
  arb_div(weight, weight, *complete_beta_, kScalePrecision);
  const DoubleBall omega = to_double_ball(weight);
  const DoubleBall paired_ratio = to_double_ball(*paired_ratio_);

  const auto count = static_cast<std::size_t>(s_);
  scaled.single.assign(count, DoubleBall());
  scaled.single.front() = DoubleBall::exact(1.0) - omega * *single_sum / b;
  DoubleBall step = omega;
  for (int k = 0; k + 1 < s_; ++k) {
    const auto index = static_cast<std::size_t>(k);
    const double shape = b + static_cast<double>(k);
    scaled.single[index + 1] = (scaled.single[index] * shape + step) / (a + shape);
    step = step * z;
  }
  scaled.paired.assign(2 * count - 1, DoubleBall());
  step = omega * omega;
  scaled.paired.front() = paired_ratio - step * *paired_sum / (2.0 * b);
  for (int k = 0; k + 2 < 2 * s_; ++k) {
    const auto index = static_cast<std::size_t>(k);
    const double shape = 2.0 * b + static_cast<double>(k);
    scaled.paired[index + 1] = (scaled.paired[index] * shape + step) / (2.0 * a + shape);
    step = step * z;
  }
  arb_set(scaled.scale, *complete_beta_);
  scaled.upper = true;
  return true;
}

bool FastDistribution::evaluate(Ball& probability, double x, LargestRootDistribution& exact) {
  last_work_ = 0.0;
  if (!(x >= kSmallestPoint && x <= 1.0 - kSmallestPoint)) return false;
  Scaled scaled;
  const bool upper = x > 0.5;
  const bool integrated = upper ? upper_basis(scaled, x) : lower_basis(scaled, x);
  const int order = s_ + s_ % 2;
  last_work_ = kTermUnits * static_cast<double>(scaled.terms) + kScaleUnits;
  if (!integrated) return false;
  last_work_ += kEliminationUnits * static_cast<double>(order * order * order);

  // Chiani's recurrence, as distribution.cpp, on the scaled integrals.
  SkewMatrix matrix(order);
  const double first_factor = upper ? n_ : m_;
  for (int i = 0; i < s_; ++i) {
    const DoubleBall& b_i = scaled.single[static_cast<std::size_t>(i)];
    DoubleBall u = b_i * b_i * 0.5;
    for (int j = i; j <= s_ - 2; ++j) {
      const DoubleBall& c = scaled.paired[static_cast<std::size_t>(i + j)];
      const DoubleBall product = u * (first_factor + static_cast<double>(j + 1));
      u = (upper ? product + c : product - c) / (m_ + n_ + static_cast<double>(j + 2));
      const DoubleBall entry = b_i * scaled.single[static_cast<std::size_t>(j + 1)] - u * 2.0;
      if (!entry.finite()) return false;
      matrix.set(i, j + 1, entry);
    }
    if (s_ % 2 == 1) matrix.set(i, s_, b_i);
  }
  slong exponent = 0;
  const auto pfaffian = skew_pfaffian(matrix, exponent);
  if (!pfaffian) return false;

  // P = K B^s Pf, with the sign of the change of basis.
  Ball result, power;
  to_ball(result, *pfaffian, exponent);
  arb_pow_ui(power, scaled.scale, static_cast<ulong>(s_), kScalePrecision);
  arb_mul(result, result, power, kScalePrecision);
  arb_mul(result, result, constant(exact), kScalePrecision);
  if (upper && (s_ / 2) % 2 == 1) arb_neg(result, result);
  if (!arb_is_finite(result)) return false;
  arb_swap(probability, result);
  return true;
}

}  // namespace gcrcrit::exact
