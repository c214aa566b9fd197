#include "classic/probability/chisquare.h"

#include <cmath>
#include <cstdint>

#include "classic/probability/detail.h"
#include "classic/probability/normal.h"
#include "classic/runtime/elementary.h"

namespace gcrcrit::probability {
namespace {

using detail::kEndTolerance;
using detail::kExponentLimit;
using detail::kSmallestShape;
using detail::log_gamma;

constexpr double kLargestDf = 200000.0;
constexpr double kUpperEnd = 1000000.0;
constexpr double kNormalApproximationDf = 1000.0;
constexpr double kCertainX = 2000.0;  // above it P = 1 for nu <= 1000
constexpr double kLowerEndDensityForTwoDf = 0.5;
constexpr double kWholeTolerance = 1e-08;  // f below it: nu/2 counts as whole
constexpr double kSeriesLimit = 10.0;      // x above it: trapezoidal rule
constexpr double kSeriesConvergence = 1e-09;
constexpr int kLastSeriesTerm = 30;  // 28 terms after the first two
constexpr int kTrapezoidNodes = 25;
constexpr std::int32_t kFailure = 1;
constexpr double kLn2 = double(0.6931472f);
// Trapezoidal rule with step 1/26 on u in (0, 1]: nodes y/u = 13x/J, the end
// weight 1/52 (ln 52) and the Euler-Maclaurin factor 1 - (y - a0 - 1)/156.
constexpr double kNodeScale = 13.0;
constexpr double kCorrectionFDivisor = 156.0;
constexpr double kCorrectionXDivisor = 312.0;
constexpr double kCorrectionOffset = double(1.0128205f);  // about 158/156
constexpr double kLogEndWeight = double(3.9512436f);      // about ln 52

double lower_end_density(double nu) {
  if (nu > 2.0) return 0.0;
  if (nu == 2.0) return kLowerEndDensityForTwoDf;
  return detail::kInfiniteDensity;
}

// Wilson-Hilferty: (x/nu)^(1/3) is nearly normal with mean 1 - 2/(9 nu) and
// variance 2/(9 nu).  The deviate is rounded to single precision.
void wilson_hilferty(double x, double nu, double& p) {
  const double cube_root = math::exp(math::log(x / nu) / 3.0);
  const double variance = 2.0 / (nu * 9.0);
  const double z = math::to_single(((cube_root - 1.0) + variance) / math::sqrt(variance));
  double ignored_density = 0.0;
  NDTR(z, p, ignored_density);
}

// Base probability for a whole nu/2: P(1, y) = 1 - e^(-y).
double base_closed_form(double y) {
  if (y < kExponentLimit) return math::to_single(1.0 - math::exp(-y));
  return 1.0;
}

// Base probability P(a0, y) = y^f S / Gamma(a0) for x <= 10, where
// S = sum over n >= 1 of (-1)^(n-1) y^n / ((n - 1)! (n + f)), whose first two terms
// are formed together.  Returns false when the series has not converged by
// n = 30 or its sum is not positive.
bool base_series(double y, double log_y, double f, double a0, double& p0) {
  double sum = (1.0 / a0 - y / (a0 + 1.0)) * y;
  double sign = 1.0;
  bool converged = false;
  for (int n = 3; n <= kLastSeriesTerm; ++n) {
    const double dn = n;
    const double term = sign * math::exp((dn * log_y - log_gamma(dn)) - math::log(dn + f));
    sum = sum + term;
    sign = -sign;
    if (std::fabs(term) < kSeriesConvergence) {
      converged = true;
      break;
    }
  }
  if (!converged || !(sum > 0.0)) return false;
  const double log_p0 = (math::log(sum) + f * log_y) - log_gamma(a0);
  p0 = log_p0 > -kExponentLimit ? math::to_single(math::exp(log_p0)) : 0.0;
  return true;
}

// Base probability for x > 10: 1 - Q(a0, y), with the upper tail
// Q(a0, y) = (1/Gamma(a0)) * integral over u in (0, 1] of (y/u)^a0 e^(-y/u) du/u
// by the trapezoidal rule at u = J/26 plus the first Euler-Maclaurin correction at
// u = 1 (the integrand and its derivatives vanish at u = 0).
double base_trapezoid(double x, double y, double log_y, double f, double a0) {
  const double lg_a0 = log_gamma(a0);
  double nodes = 0.0;
  for (int j = 1; j <= kTrapezoidNodes; ++j) {
    const double dj = j;
    const double v = kNodeScale * x / dj;
    const double log_node = ((a0 * math::log(v) - v) - lg_a0) - math::log(dj);
    if (log_node > -kExponentLimit) nodes = nodes + math::exp(log_node);
  }
  const double c = (f / kCorrectionFDivisor + kCorrectionOffset) - x / kCorrectionXDivisor;
  double end_term = 0.0;
  if (c != 0.0) {
    const double log_end = ((math::log(std::fabs(c)) + (a0 * log_y - y)) - lg_a0) - kLogEndWeight;
    if (log_end > -kExponentLimit) end_term = std::copysign(math::exp(log_end), c);
  }
  return math::to_single(1.0 - (nodes + end_term));
}

// The argument and parameter split for the base probability and the recurrence:
// nu/2 = whole + f with a0 = f + 1.
struct Prepared {
  double nu;
  double log_x;  // ln x
  double y;      // x / 2
  double log_y;  // ln y
  std::int32_t whole;
  double f;
  double a0;
};

// From P(a0, y) to P(a, y).  Each recurrence term y^b e^(-y) / Gamma(b + 1) is
// formed at half its size (through ln 2, or ln x = ln y + ln 2) and added twice.
double recur_to_parameter(double p0, const Prepared& v) {
  if (v.nu < 2.0) {
    // One step down: P(f, y) = P(f + 1, y) + y^f e^(-y) / Gamma(f + 1).
    const double log_term = ((v.f * v.log_x - v.y) - v.a0 * kLn2) - log_gamma(v.a0);
    if (log_term > -kExponentLimit) {
      const double half_term = math::to_single(math::exp(log_term));
      return (p0 + half_term) + half_term;
    }
    return p0;
  }
  if (v.nu < 4.0) return p0;
  // K - 1 steps up: P(b + 1, y) = P(b, y) - y^b e^(-y) / Gamma(b + 1), b = a0, ...
  double half_terms = 0.0;
  for (std::int32_t i = 2; i <= v.whole; ++i) {
    const double b = double(i) + v.f;
    const double log_term = ((b * v.log_y - v.log_x) - v.y) - log_gamma(b);
    if (log_term > -kExponentLimit) half_terms = math::exp(log_term) + half_terms;
  }
  const double half_sum = math::to_single(half_terms);
  return (p0 - half_sum) - half_sum;
}

// The base probability P(a0, y) and the recurrence to nu/2; false when the series
// fails.
bool recurrence_method(double x, const Prepared& v, double& p) {
  double p0 = 0.0;
  if (v.f == 0.0) {
    p0 = base_closed_form(v.y);
  } else if (x <= kSeriesLimit) {
    if (!base_series(v.y, v.log_y, v.f, v.a0, p0)) return false;
  } else {
    p0 = base_trapezoid(x, v.y, v.log_y, v.f, v.a0);
  }
  p = recur_to_parameter(p0, v);
  return true;
}

}  // namespace

void CDTR(double x, double nu, double& p, double& d, std::int32_t& error) {
  if (nu < kSmallestShape || nu > kLargestDf || x < 0.0) {
    error = -1;
    d = detail::kInvalidInput;
    p = detail::kInvalidInput;
    return;
  }
  if (x <= kEndTolerance) {
    p = 0.0;
    d = lower_end_density(nu);
    error = 0;
    return;
  }
  if (x > kUpperEnd) {
    d = 0.0;
    p = 1.0;
    error = 0;
    return;
  }

  const double log_x = math::log(x);
  const double y = x / 2.0;
  const double log_y = math::log(y);
  const double a = nu / 2.0;
  const double lg_a = log_gamma(a);
  d = detail::density_from_log((((a - 1.0) * log_x - y) - a * kLn2) - lg_a);

  if (nu > kNormalApproximationDf) {
    wilson_hilferty(x, nu, p);
    detail::settle_probability(p, error, kFailure);
    return;
  }
  if (x > kCertainX) {
    p = 1.0;
    error = 0;
    return;
  }

  const std::int32_t whole = math::truncate_to_int32(a);
  double f = a - double(whole);
  if (f <= kWholeTolerance) f = 0.0;
  const Prepared v{nu, log_x, y, log_y, whole, f, f + 1.0};
  if (!recurrence_method(x, v, p)) {
    error = kFailure;
    p = detail::kInvalidResult;
    return;
  }
  detail::settle_probability(p, error, kFailure);
}

}  // namespace gcrcrit::probability
