#include "classic/probability/beta.h"

#include <cmath>
#include <cstdint>

#include "classic/probability/chisquare.h"
#include "classic/probability/detail.h"
#include "classic/runtime/elementary.h"

namespace gcrcrit::probability {
namespace {

using detail::kEndTolerance;
using detail::kExponentLimit;
using detail::kSmallestShape;
using detail::log_gamma;

constexpr double kLargestShape = 100000.0;
constexpr double kChiSquareShape = 1000.0;
constexpr double kOrientationRootDegree = 5.0;
constexpr int kFractionDepth = 80;
constexpr std::int32_t kFailure = 2;

// The density at an end of the interval, where the factor for that end has the
// exponent `shape` - 1: 0, infinite, or 1/B(a, b) when the exponent is 0.
double end_density(double shape, double log_beta) {
  if (shape > 1.0) return 0.0;
  if (shape < 1.0) return detail::kInfiniteDensity;
  if (-log_beta <= -kExponentLimit) return 0.0;
  return math::to_single(math::exp(-log_beta));
}

bool equals_one(double shape) {
  return std::fabs(shape - 1.0) <= kEndTolerance;
}

// The arguments inside the interval, with the logarithms that every method there
// uses.
struct Prepared {
  double x;
  double a;
  double b;
  double log_x;           // ln x
  double log_complement;  // ln(1 - x)
  double ratio;           // x / (1 - x)
  double lg_a;            // ln Gamma(a)
  double lg_b;            // ln Gamma(b)
  double lg_ab;           // ln Gamma(a + b)
};

// The orientation in which the continued fraction is evaluated.
struct Orientation {
  bool exchanged;
  double a;               // a_w
  double b;               // b_w
  double log_x;           // ln x_w
  double log_complement;  // ln(1 - x_w)
  double log_gamma_b;     // ln Gamma(b_w)
  double ratio;           // x_w / (1 - x_w)
};

// The small side is the orientation whose point lies at or below 1/2.  It is kept
// when W = (c - 1) - (c + b_s - 1) x_s^(6/5) + 2 is positive, c being its first
// parameter after the recurrence step; otherwise the other orientation converges
// faster.
Orientation choose_orientation(const Prepared& v) {
  const bool lower_half = v.x <= 0.5;
  const double small_x = lower_half ? v.x : 1.0 - v.x;
  const double small_a = lower_half ? v.a : v.b;
  const double small_b = lower_half ? v.b : v.a;
  const double log_small_x = lower_half ? v.log_x : v.log_complement;
  const double c = small_a > 1.0 ? small_a : small_a + 1.0;
  const double t = (c + small_b - 1.0) * small_x * math::exp(log_small_x / kOrientationRootDegree);
  const double w = ((c - 1.0) - t) + 2.0;
  const bool keep_small_side = w > 0.0;
  const bool exchanged = lower_half != keep_small_side;
  if (exchanged) return {true, v.b, v.a, v.log_complement, v.log_x, v.lg_a, (1.0 - v.x) / v.x};
  return {false, v.a, v.b, v.log_x, v.log_complement, v.lg_b, v.ratio};
}

// The continued fraction
//   F = 1 / (1 - alpha_1 / (1 + beta_1 / (1 - alpha_2 / (1 + ... alpha_80))))
// with alpha_n = r (b - n)(a + n - 1) / ((a + 2n - 2)(a + 2n - 1)) and
// beta_n = r n (a + b + n - 1) / ((a + 2n - 1)(a + 2n)), evaluated from its tail.
double alpha_coefficient(const Orientation& o, double n) {
  return o.ratio * (o.b - n) * (o.a + n - 1.0) / ((o.a + 2.0 * n - 2.0) * (o.a + 2.0 * n - 1.0));
}

double beta_coefficient(const Orientation& o, double n) {
  return o.ratio * n * (o.a + o.b + n - 1.0) / ((o.a + 2.0 * n - 1.0) * (o.a + 2.0 * n));
}

double continued_fraction(const Orientation& o) {
  double t = alpha_coefficient(o, kFractionDepth);
  for (int n = kFractionDepth - 1; n >= 1; --n) {
    const double dn = n;
    t = alpha_coefficient(o, dn) / (1.0 + beta_coefficient(o, dn) / (1.0 - t));
  }
  return 1.0 / (1.0 - t);
}

// The general method; returns false when the continued fraction is not positive.
bool general_method(const Prepared& v, double& p) {
  Orientation o = choose_orientation(v);
  double recurrence_term = 0.0;
  if (o.a <= 1.0) {
    const double log_term =
        o.a * o.log_x + o.b * o.log_complement + v.lg_ab - o.log_gamma_b - log_gamma(o.a + 1.0);
    if (log_term > -kExponentLimit) recurrence_term = math::exp(log_term);
    o.a = o.a + 1.0;
  }
  const double fraction = continued_fraction(o);
  if (fraction <= 0.0) return false;
  const double log_prefactor = log_gamma(o.a + o.b) - o.log_gamma_b - log_gamma(o.a + 1.0) +
                               o.a * o.log_x + (o.b - 1.0) * o.log_complement;
  const double value = math::log(fraction) + log_prefactor;
  double q = value > -kExponentLimit ? math::exp(value) + recurrence_term : recurrence_term;
  if (o.exchanged) q = 1.0 - q;
  p = math::to_single(q);
  return true;
}

// The closed forms for a shape parameter within kEndTolerance of 1, which use the
// actual a or b: I_x(1, 1) = x, I_x(1, b) = 1 - (1 - x)^b, I_x(a, 1) = x^a.  False
// when neither shape counts as 1.
bool closed_form(const Prepared& v, double& p) {
  const bool a_is_one = equals_one(v.a);
  const bool b_is_one = equals_one(v.b);
  if (a_is_one && b_is_one) {
    p = v.x;
    return true;
  }
  if (a_is_one) {
    const double t = v.b * v.log_complement;
    p = t <= -kExponentLimit ? 1.0 : math::to_single(1.0 - math::exp(t));
  } else if (b_is_one) {
    const double t = v.a * v.log_x;
    p = t <= -kExponentLimit ? 0.0 : math::to_single(math::exp(t));
  } else {
    return false;
  }
  detail::snap_to_ends(p);
  return true;
}

// Large shape parameters: 2a(1 - x)/x (or 2bx/(1 - x)) is nearly chi-square with
// 2b (or 2a) degrees of freedom.  CDTR's error indicator is BDTR's.
void chi_square_approximation(const Prepared& v, double& p, std::int32_t& error) {
  double ignored_density = 0.0;
  if (v.a > kChiSquareShape) {
    CDTR(math::to_single((2.0 * v.a) / v.ratio), math::to_single(2.0 * v.b), p, ignored_density,
         error);
    p = 1.0 - p;
    return;
  }
  CDTR(math::to_single((2.0 * v.b) * v.ratio), math::to_single(2.0 * v.a), p, ignored_density,
       error);
}

bool rejected(double x, double a, double b) {
  return a < kSmallestShape || b < kSmallestShape || a > kLargestShape || b > kLargestShape ||
         x < 0.0 || 1.0 - x < 0.0;
}

}  // namespace

void BDTR(double x, double a, double b, double& p, double& d, std::int32_t& error) {
  if (rejected(x, a, b)) {
    error = -2;
    p = detail::kInvalidInput;
    d = detail::kInvalidInput;
    return;
  }
  const double lg_a = log_gamma(a);
  const double lg_b = log_gamma(b);
  const double lg_ab = log_gamma(a + b);
  const double log_beta = lg_a + lg_b - lg_ab;
  error = 0;

  // Ends of the interval; the shapes are compared with 1 exactly here.
  if (x <= kEndTolerance) {
    p = 0.0;
    d = end_density(a, log_beta);
    return;
  }
  if (1.0 - x <= kEndTolerance) {
    p = 1.0;
    d = end_density(b, log_beta);
    return;
  }

  const Prepared v{x, a, b, math::log(x), math::log(1.0 - x), x / (1.0 - x), lg_a, lg_b, lg_ab};
  d = detail::density_from_log(((b - 1.0) * v.log_complement + (a - 1.0) * v.log_x) - log_beta);
  if (closed_form(v, p)) return;
  if (a > kChiSquareShape || b > kChiSquareShape) {
    chi_square_approximation(v, p, error);
    return;
  }
  if (!general_method(v, p)) {
    error = kFailure;
    p = detail::kInvalidResult;
    return;
  }
  detail::settle_probability(p, error, kFailure);
}

}  // namespace gcrcrit::probability
