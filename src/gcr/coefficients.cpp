#include "gcr/coefficients.h"

#include <array>
#include <limits>

#include "probability/loggamma.h"
#include "runtime/elementary.h"

namespace gcrcrit::gcr {
namespace {

// pi at single precision: the coefficients are defined with this value.
constexpr double kPi = double(3.14159265358979f);
static_assert(kPi == 3.1415927410125732);

// exp(174.5) is about 6.09e75; no exponential and no product exp(e) r q may
// exceed it.
constexpr double kExponentGuard = 174.5;

// Entry j lives at index j - 1.  Static storage: zero at the start of the run.
std::array<double, kCoefficientEntries> g_table{};

void store(std::int32_t j, double value) {
  g_table[static_cast<std::size_t>(j - 1)] = value;
}

void mark_overflow() {
  store(1, kOverflowMarker);
}

// Written so that an exponent that is not a number counts as too large.
bool exceeds_guard(double exponent) {
  return !(exponent - kExponentGuard <= 0.0);
}

// The logarithm L of the factor that all coefficients share.  The six log-gamma
// values are combined in this order.
double log_common_factor(double s, double m, double n) {
  using probability::ALGAMI;
  double l = ALGAMI(m + n + s + 1.0);
  l = l - ALGAMI(s / 2.0 + m + 0.5);
  l = l - ALGAMI(s / 2.0 + n + 0.5);
  l = l + ALGAMI(m + n + s + 0.5);
  l = l - ALGAMI(m + n + s / 2.0 + 1.0);
  return (l - ALGAMI(s / 2.0)) + 0.5 * math::log(kPi);
}

}  // namespace

void COEFGN(std::int32_t is, double am, std::int32_t n) {
  // For m of -1 or below some log-gamma and logarithm arguments are zero or
  // negative; beyond s - 1 = 500 the table has no room.  Either request gets no
  // coefficients.
  if (!(am > -1.0) || is > kCoefficientEntries + 1) {
    mark_overflow();
    return;
  }

  const double s = static_cast<double>(is);
  const double m = am;
  const double dn = static_cast<double>(n);
  const double a = m + s + 1.0;
  const double b = m + dn + s + 1.0;
  const double h = (m + 0.5) + s / 2.0;
  const double k = ((m + 0.5) + dn) + s;
  const double l = log_common_factor(s, m, dn);

  double ratio = (h - 0.5) / (k - 0.5);
  double binomial = s - 1.0;

  const double first_exponent = l - math::log(b - 1.0);
  if (exceeds_guard(first_exponent)) {
    mark_overflow();
    return;
  }
  double previous = math::exp(first_exponent);
  store(1, previous);

  for (std::int32_t j = 2; j <= is - 1; ++j) {
    const double dj = static_cast<double>(j);
    // Each exponent starts again from L, so no rounding is carried from step to step.
    const double exponent = l - math::log(b - dj);
    if (exceeds_guard(exponent)) {
      mark_overflow();
      return;
    }
    const double log_ratio = math::log(ratio);
    const double log_binomial = math::log(binomial);
    if (exceeds_guard((log_ratio + log_binomial) + exponent)) {
      mark_overflow();
      return;
    }
    const double leading = math::exp(exponent) * (ratio * binomial);
    const double carried = (previous / (b - dj)) * (a - dj);
    previous = leading - carried;
    store(j, previous);
    ratio = ((h - dj / 2.0) * ratio) / (k - dj / 2.0);
    binomial = ((s - dj) * binomial) / dj;
  }
}

double coefficient(std::int32_t j) {
  if (j < 1 || j > kCoefficientEntries) return std::numeric_limits<double>::quiet_NaN();
  return g_table[static_cast<std::size_t>(j - 1)];
}

bool coefficients_overflowed() {
  return coefficient(1) < 0.0;
}

}  // namespace gcrcrit::gcr
