#include "exact/fast_distribution.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "exact/double_double.h"
#include "exact/double_elementary.h"

namespace gcrcrit::exact {
namespace {

// Shapes are multiples of 2^-10 below 2^30 in magnitude, so that every sum of shapes and small
// integers the formula forms is a double (53 bits hold 10 + 40 and the few carries).
constexpr int kShapeFractionBits = 10;
constexpr double kShapeMagnitude = 0x1p30;
constexpr double kSmallestPoint = 0x1p-40;
constexpr long kMaximumSeriesTerms = 4096;
// The series' rest is cut 2^-115 below its sum: far below what the Pfaffian
// can use of 106 bits.
constexpr double kCutRatio = 0x1p-115;
constexpr double kMargin = 0x1p-50;
// The upper basis' omega of an exponent at or below -kNegligibleExponent is
// taken as a ball about 0 that holds it; at or above kNegligibleExponent the
// evaluator declines.
constexpr long kNegligibleExponent = 900;

// The cost model, in the units of certification.h (about a nanosecond here):
// a series term, a multiply-add of the elimination, and the logarithms and
// exponential of the scale.
constexpr double kTermUnits = 25.0;
constexpr double kEliminationUnits = 30.0;
constexpr double kScaleUnits = 1500.0;

bool is_fast_shape(double shape) {
  const double scaled = std::ldexp(shape, kShapeFractionBits);
  return std::fabs(shape) < kShapeMagnitude && scaled == std::floor(scaled);
}

// sum_k (p)_k / (q)_k z^k for p, q > 0 with exact p + k, q + k, and a double
// 0 < z <= 1/2 (see the header for the bound); nullopt beyond
// kMaximumSeriesTerms terms or the safe range.  `terms` counts the terms.
[[gnu::always_inline]] inline std::optional<DoubleBall> sum_positive_series(double p, double q,
                                                                            double z, long& terms) {
  Dd term{1.0, 0.0}, sum{1.0, 0.0};
  for (long k = 0; k < kMaximumSeriesTerms; ++k) {
    const double shift = static_cast<double>(k);
    // The ratio z (p + k) / (q + k) does not depend on the term: only its
    // product waits on the previous one.
    term = dd_mul(term, dd_mul(two_prod(z, p + shift), dd_reciprocal(q + shift)));
    // The rest bound is at least the term: no cut while the term is above it.
    if (term.hi <= kCutRatio * sum.hi) {
      const double next_ratio = z * (p + shift + 1.0) / (q + shift + 1.0);
      const double rho = (next_ratio > z ? next_ratio : z) * (1.0 + kMargin);
      const double below = (1.0 - rho) * (1.0 - kMargin);
      const double rest = term.hi * (1.0 + kMargin) / below * (1.0 + kMargin);
      if (rho < 1.0 && rest <= kCutRatio * sum.hi) {
        terms += k + 1;
        const double summed = static_cast<double>(k + 1);
        const double error = 30.0 * summed * kUnitRoundoffSquared * sum.hi * (1.0 + kMargin);
        const DoubleBall result(sum, (rest + error) * (1.0 + kMargin));
        if (!result.in_safe_range() || !(term.hi > 0x1p-900)) return std::nullopt;
        return result;
      }
    }
    sum = dd_add(sum, term);
    if (!(sum.hi < 0x1p900)) {
      terms += k + 1;
      return std::nullopt;
    }
  }
  terms += kMaximumSeriesTerms;
  return std::nullopt;
}

// The same terms with std::fma as one instruction (double_double.h).
[[gnu::target("fma")]] std::optional<DoubleBall> positive_series_fused(double p, double q, double z,
                                                                       long& terms) {
  return sum_positive_series(p, q, z, terms);
}

std::optional<DoubleBall> positive_series(double p, double q, double z, long& terms) {
  return hardware_fma() ? positive_series_fused(p, q, z, terms)
                        : sum_positive_series(p, q, z, terms);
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

// mantissa 2^exponent times `factor`, the mantissa kept in [1/2, 1).
void accumulate(DoubleBall& mantissa, slong& exponent, const DoubleBall& factor) {
  mantissa = mantissa * factor;
  int shift = 0;
  std::frexp(mantissa.hi(), &shift);
  mantissa = mantissa.scaled(-shift);
  exponent += shift;
}

}  // namespace

// The skew matrix of even order in full storage, row-major.
class SkewMatrix {
 public:
  explicit SkewMatrix(int order)
      : order_(order),
        entries_(static_cast<std::size_t>(order) * static_cast<std::size_t>(order)) {}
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

namespace {

// Pf of the matrix (destroyed) as mantissa 2^exponent: skew elimination with
// full pivoting on the midpoints, as the double-precision formula; nullopt
// where a pivot holds zero or leaves the safe range.
[[gnu::always_inline]] inline std::optional<DoubleBall> eliminate(SkewMatrix& a, slong& exponent) {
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
    accumulate(result, exponent, pivot);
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

[[gnu::target("fma")]] std::optional<DoubleBall> fused_eliminate(SkewMatrix& a, slong& exponent) {
  return eliminate(a, exponent);
}

std::optional<DoubleBall> skew_pfaffian(SkewMatrix& a, slong& exponent) {
  return hardware_fma() ? fused_eliminate(a, exponent) : eliminate(a, exponent);
}

}  // namespace

// The scaled integrals of one basis at x, and the scale B^s as
// factor^s exp(log_scale).
struct FastDistribution::Scaled {
  std::vector<DoubleBall> single;  // b_i / B or g_i / B
  std::vector<DoubleBall> paired;  // c_k / B^2 or d_k / B^2
  DoubleBall factor = DoubleBall::exact(1.0);
  DoubleBall log_scale;
  // The density's border: f_i(x) / B = border_first border_step^i.
  DoubleBall border_first;
  double border_step = 0.0;
  bool upper = false;
  long terms = 0;
};

namespace {

// sum_(j<count) ln Gamma(z + j/2) as the chains in steps of 1 from z (c
// terms) and from z + 1/2 (h = floor(count / 2) terms), each
// c ln Gamma(start) + log prod_(i<c) (start)_i, with h pairs of first terms
// joined by Legendre's duplication formula (DLMF 5.5.5)
//   ln Gamma(z) + ln Gamma(z + 1/2) = ln Gamma(2z) + (1 - 2z) ln 2 + ln sqrt(pi):
// one log-gamma for an even count, two for an odd one.  The log-gammas join
// `sum`, the products of rising factorials `product`.
void add_half_step_log_gammas(DoubleBall& sum, DoubleBall& product, double z, int count) {
  const int halves = count / 2, whole = count - halves;
  if (halves > 0) {
    const DoubleBall log_sqrt_pi = log_sqrt_two_pi() - log_two() * 0.5;
    const DoubleBall pair = ball_log_gamma(2.0 * z) + log_two() * (1.0 - 2.0 * z) + log_sqrt_pi;
    sum = sum + pair * static_cast<double>(halves);
  }
  if (whole > halves) sum = sum + ball_log_gamma(z);
  for (const double start : {z, z + 0.5}) {
    DoubleBall rising = DoubleBall::exact(1.0);
    for (int i = 1; i < (start == z ? whole : halves); ++i) {
      rising = rising * (start + static_cast<double>(i - 1));
      product = product * rising;
    }
  }
}

// prod_(j<count) Gamma((j + 3)/2) / sqrt(pi)^ceil(count/2): Gamma(3/2 + i) =
// sqrt(pi) (1/2)(3/2)...(i + 1/2) and Gamma(2 + i) = (i + 1)!, a rational.
DoubleBall rational_part_of_gammas(int count) {
  DoubleBall product = DoubleBall::exact(1.0), half = DoubleBall::exact(0.5);
  DoubleBall whole = DoubleBall::exact(1.0);
  for (int j = 0; j < count; ++j) {
    const int i = j / 2;
    if (j % 2 == 0) {
      if (i > 0) half = half * (static_cast<double>(i) + 0.5);
      product = product * half;
    } else {
      if (i > 0) whole = whole * static_cast<double>(i + 1);
      product = product * whole;
    }
  }
  return product;
}

// log B(a, b) = ln Gamma(a) + ln Gamma(b) - ln Gamma(a + b).
DoubleBall log_beta(double a, double b) {
  return ball_log_gamma(a) + ball_log_gamma(b) - ball_log_gamma(a + b);
}

// log x^a (1-x)^b, with 1 - x exact as a double-double.
DoubleBall log_weight(double x, double a, double b) {
  return ball_log(DoubleBall::exact(x)) * a + ball_log(DoubleBall(two_sum(1.0, -x), 0.0)) * b;
}

}  // namespace

bool FastDistribution::accepts(const Parameters& parameters) {
  return parameters.s >= 1 && parameters.s <= kMaximumFastRoots && is_fast_shape(parameters.m) &&
         is_fast_shape(parameters.n);
}

FastDistribution::FastDistribution(const Parameters& parameters)
    : s_(parameters.s), m_(parameters.m), n_(parameters.n) {}

// log K (distribution.h): ln Gamma(s + 1) + s ln Gamma(3/2) - F(m + 1) - F(n + 1)
// - F(3/2) + F(m + n + 2 + (s - 1)/2), with F(z) = sum_(j<s) ln Gamma(z + j/2),
// ln Gamma(s + 1) = log s!, ln Gamma(3/2) = ln sqrt(pi) - ln 2 and F(3/2) the
// log of a rational times ceil(s/2) ln sqrt(pi); ln sqrt(pi) = ln sqrt(2 pi)
// - (ln 2) / 2.
const DoubleBall& FastDistribution::log_constant() {
  if (!log_constant_) {
    DoubleBall positive = DoubleBall::exact(0.0), negative = DoubleBall::exact(0.0);
    DoubleBall numerator = DoubleBall::exact(1.0), denominator = rational_part_of_gammas(s_);
    for (int i = 2; i <= s_; ++i) numerator = numerator * static_cast<double>(i);
    add_half_step_log_gammas(negative, denominator, m_ + 1.0, s_);
    add_half_step_log_gammas(negative, denominator, n_ + 1.0, s_);
    add_half_step_log_gammas(positive, numerator, m_ + n_ + 2.0 + 0.5 * (s_ - 1), s_);
    const DoubleBall log_sqrt_pi = log_sqrt_two_pi() - log_two() * 0.5;
    const double sqrt_pi_count = static_cast<double>(s_) - static_cast<double>((s_ + 1) / 2);
    log_constant_ = positive - negative + log_sqrt_pi * sqrt_pi_count -
                    log_two() * static_cast<double>(s_) + ball_log(numerator / denominator);
  }
  return *log_constant_;
}

void FastDistribution::prepare_upper_constants() {
  if (log_complete_beta_) return;
  log_complete_beta_ = log_beta(m_ + 1.0, n_ + 1.0);
  const DoubleBall log_ratio = log_beta(2.0 * m_ + 2.0, 2.0 * n_ + 2.0) - *log_complete_beta_ * 2.0;
  const ScaledBall ratio = ball_exp(log_ratio);
  // A ratio beyond the double range leaves the basis undefined.
  paired_ratio_ = std::labs(ratio.exponent) < kNegligibleExponent
                      ? ratio.mantissa.scaled(static_cast<int>(ratio.exponent))
                      : DoubleBall({0.0, 0.0}, HUGE_VAL);
}

[[gnu::always_inline]] inline bool FastDistribution::lower_basis(Scaled& scaled, double x) {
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
  // f_i = x^(m+i) (1-x)^n = x^a (1-x)^b x^(i-s) / (1 - x), over B.
  DoubleBall first = omega / DoubleBall(two_sum(1.0, -x), 0.0);
  for (int i = 0; i < s_; ++i) first = first * inverse;
  scaled.border_first = first;
  scaled.border_step = x;
  // B = x^a (1-x)^b S_1 / a.
  scaled.factor = *single_sum / a;
  scaled.log_scale = log_weight(x, a, b);
  return true;
}

[[gnu::always_inline]] inline bool FastDistribution::upper_basis(Scaled& scaled, double x) {
  const double a = m_ + 1.0, b = n_ + 1.0, z = 1.0 - x;  // exact for x >= 1/2
  const auto single_sum = positive_series(a + b, b + 1.0, z, scaled.terms);
  if (!single_sum) return false;
  const auto paired_sum = positive_series(2.0 * (a + b), 2.0 * b + 1.0, z, scaled.terms);
  if (!paired_sum) return false;
  prepare_upper_constants();
  // omega = x^a (1-x)^b / B(a, b); where it lies far below the double range
  // its terms are negligible, and a ball about 0 holds it.
  const DoubleBall omega =
      in_double_range(ball_exp(log_weight(x, a, b) - *log_complete_beta_), kNegligibleExponent);
  if (!omega.finite()) return false;
  const DoubleBall& paired_ratio = *paired_ratio_;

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
  // f_i = x^m (1-x)^(n+i) = x^a (1-x)^b (1-x)^(i-1) / x, over B(a, b).
  scaled.border_first = omega / x / z;
  scaled.border_step = z;
  scaled.log_scale = *log_complete_beta_;
  scaled.upper = true;
  return true;
}

namespace {

// Whether subnormal numbers are kept: the radii's bound of the rounding error
// below the normal range (2^-1050 added at every operation) assumes gradual
// underflow, which a flush-to-zero or denormals-are-zero mode, set by another
// library of the calling program, would void.  The operands are volatile so
// that the test is made in the floating-point mode of the moment, and the
// results are read as bits, since denormals-are-zero also takes a subnormal
// operand of a comparison for 0.
bool gradual_underflow() {
  volatile double smallest_normal = 0x1p-1022;
  volatile double smallest_subnormal = 0x1p-1074;
  const double half_normal = smallest_normal / 2.0;         // 2^-1023
  const double twice_subnormal = smallest_subnormal * 2.0;  // 2^-1073
  return std::bit_cast<std::uint64_t>(half_normal) == std::uint64_t{1} << 51 &&
         std::bit_cast<std::uint64_t>(twice_subnormal) == 2;
}

}  // namespace

bool FastDistribution::integrate(Scaled& scaled, double x) {
  last_work_ = 0.0;
  if (!(x >= kSmallestPoint && x <= 1.0 - kSmallestPoint)) return false;
  // The error-free transformations and the bounds of double_double.h hold in
  // round-to-nearest with gradual underflow only: a calling program that set
  // another rounding mode, or flushes subnormals to zero, gets the Arb
  // evaluation.
  if (std::fegetround() != FE_TONEAREST || !gradual_underflow()) return false;
  const bool integrated = hardware_fma() ? fused_integrate(scaled, x)
                          : x > 0.5      ? upper_basis(scaled, x)
                                         : lower_basis(scaled, x);
  last_work_ = kTermUnits * static_cast<double>(scaled.terms) + kScaleUnits;
  return integrated;
}

// The ladders with std::fma as one instruction (double_double.h).
[[gnu::target("fma")]] bool FastDistribution::fused_integrate(Scaled& scaled, double x) {
  return x > 0.5 ? upper_basis(scaled, x) : lower_basis(scaled, x);
}

// Chiani's recurrence, as distribution.cpp, on the scaled integrals, in the
// leading block of `matrix`; false where an entry is not finite.
bool FastDistribution::fill_matrix(SkewMatrix& matrix, const Scaled& scaled) const {
  const double first_factor = scaled.upper ? n_ : m_;
  for (int i = 0; i < s_; ++i) {
    const DoubleBall& b_i = scaled.single[static_cast<std::size_t>(i)];
    DoubleBall u = b_i * b_i * 0.5;
    for (int j = i; j <= s_ - 2; ++j) {
      const DoubleBall& c = scaled.paired[static_cast<std::size_t>(i + j)];
      const DoubleBall product = u * (first_factor + static_cast<double>(j + 1));
      u = (scaled.upper ? product + c : product - c) / (m_ + n_ + static_cast<double>(j + 2));
      const DoubleBall entry = b_i * scaled.single[static_cast<std::size_t>(j + 1)] - u * 2.0;
      if (!entry.finite()) return false;
      matrix.set(i, j + 1, entry);
    }
    if (s_ % 2 == 1) matrix.set(i, s_, b_i);
  }
  return true;
}

// exp(log K + s log_scale), the part of K B^s beyond factor^s.
ScaledBall FastDistribution::scale_of(const Scaled& scaled) {
  return ball_exp(log_constant() + scaled.log_scale * static_cast<double>(s_));
}

// K B^s Pf(matrix) = Pf factor^s `scale`, with the sign of the change of
// basis; the matrix is destroyed.
bool FastDistribution::scaled_pfaffian(Ball& result, SkewMatrix& matrix, const Scaled& scaled,
                                       const ScaledBall& scale) {
  const auto order = static_cast<double>(matrix.order());
  last_work_ += kEliminationUnits * order * order * order;
  slong exponent = 0;
  const auto pfaffian = skew_pfaffian(matrix, exponent);
  if (!pfaffian) return false;
  DoubleBall mantissa = *pfaffian;
  for (int i = 0; i < s_; ++i) accumulate(mantissa, exponent, scaled.factor);
  mantissa = mantissa * scale.mantissa;
  if (!mantissa.finite()) return false;
  if (scaled.upper && (s_ / 2) % 2 == 1) mantissa = -mantissa;
  to_ball(result, mantissa, exponent + scale.exponent);
  return true;
}

bool FastDistribution::evaluate(Ball& probability, double x) {
  Scaled scaled;
  if (!integrate(scaled, x)) return false;
  SkewMatrix matrix(s_ + s_ % 2);
  return fill_matrix(matrix, scaled) &&
         scaled_pfaffian(probability, matrix, scaled, scale_of(scaled));
}

// The density as distribution.h: K B^s times the Pfaffian of the matrix
// bordered by the columns f_i(x) and b_i (over B, as the block's entries over
// B^2, which keeps the scale of P), and for odd s -1 in the last column of the
// block's own border.
bool FastDistribution::evaluate_with_density(Ball& probability, Ball& density, double x) {
  Scaled scaled;
  if (!integrate(scaled, x)) return false;
  const int order = s_ + s_ % 2;
  SkewMatrix bordered(order + 2);
  if (!fill_matrix(bordered, scaled)) return false;
  DoubleBall border = scaled.border_first;
  for (int i = 0; i < s_; ++i) {
    bordered.set(i, order, border);
    bordered.set(i, order + 1, scaled.single[static_cast<std::size_t>(i)]);
    border = border * scaled.border_step;
  }
  if (s_ % 2 == 1) bordered.set(s_, order + 1, DoubleBall::exact(-1.0));
  SkewMatrix matrix(order);
  for (int i = 0; i < order; ++i) {
    for (int j = i + 1; j < order; ++j) matrix.set(i, j, bordered.at(i, j));
  }
  const ScaledBall scale = scale_of(scaled);
  return scaled_pfaffian(probability, matrix, scaled, scale) &&
         scaled_pfaffian(density, bordered, scaled, scale);
}

}  // namespace gcrcrit::exact
