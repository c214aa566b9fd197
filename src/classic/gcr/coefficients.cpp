#include "classic/gcr/coefficients.h"

#include <array>
#include <limits>

#include "classic/probability/loggamma.h"
#include "classic/runtime/elementary.h"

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

// The state of the recurrence: the quantities fixed by s, m and n, and the
// previous coefficient with the ratio r_j and the binomial (s-1 choose j-1) of
// the next step.
struct Recurrence {
  double s;
  double a;  // m + s + 1
  double b;  // m + n + s + 1
  double h;  // m + 1/2 + s/2
  double k;  // m + 1/2 + n + s
  double l;  // ln of the common factor
  double previous;
  double ratio;
  double binomial;
};

// c_j from c_(j-1), stored in entry j; false, with the table marked, when an
// exponent exceeds the guard.
bool next_coefficient(Recurrence& r, std::int32_t j) {
  const double dj = static_cast<double>(j);
  // Each exponent starts again from L, so no rounding is carried from step to step.
  const double exponent = r.l - math::log(r.b - dj);
  if (exceeds_guard(exponent)) {
    mark_overflow();
    return false;
  }
  const double log_ratio = math::log(r.ratio);
  const double log_binomial = math::log(r.binomial);
  if (exceeds_guard((log_ratio + log_binomial) + exponent)) {
    mark_overflow();
    return false;
  }
  const double leading = math::exp(exponent) * (r.ratio * r.binomial);
  const double carried = (r.previous / (r.b - dj)) * (r.a - dj);
  r.previous = leading - carried;
  store(j, r.previous);
  r.ratio = ((r.h - dj / 2.0) * r.ratio) / (r.k - dj / 2.0);
  r.binomial = ((r.s - dj) * r.binomial) / dj;
  return true;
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
  Recurrence r{};
  r.s = s;
  r.a = m + s + 1.0;
  r.b = m + dn + s + 1.0;
  r.h = (m + 0.5) + s / 2.0;
  r.k = ((m + 0.5) + dn) + s;
  r.l = log_common_factor(s, m, dn);
  r.ratio = (r.h - 0.5) / (r.k - 0.5);
  r.binomial = s - 1.0;

  const double first_exponent = r.l - math::log(r.b - 1.0);
  if (exceeds_guard(first_exponent)) {
    mark_overflow();
    return;
  }
  r.previous = math::exp(first_exponent);
  store(1, r.previous);
  for (std::int32_t j = 2; j <= is - 1; ++j) {
    if (!next_coefficient(r, j)) return;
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
