#include "classic/probability/loggamma.h"

#include <limits>

#include "classic/runtime/elementary.h"

namespace gcrcrit::probability {
namespace {

// ln sqrt(2 pi), the constant term of Stirling's series.
constexpr double kLogSqrtTwoPi = 0.91893853320467274178;

// Four-term Stirling series: its coefficients, the logarithm of sqrt(2 pi) and the
// threshold above which the argument is no longer shifted.
struct StirlingConstants {
  double shift_threshold;
  double log_sqrt_two_pi;
  double c1;  // 1/12
  double c3;  // 1/360
  double c5;  // 1/1260
  double c7;  // 1/1680
};

// DLGAM keeps ln sqrt(2 pi) at single precision; its coefficients are the
// seventeen-digit decimals below, so c3 and c7 lie one unit in the last place
// below the doubles nearest 1/360 and 1/1680.
constexpr StirlingConstants kMainConstants{18.0,
                                           double(float(kLogSqrtTwoPi)),
                                           0.08333333333333333,
                                           0.002777777777777777,
                                           0.0007936507936507937,
                                           0.0005952380952380952};

// DLOGG's six-digit constants.
constexpr StirlingConstants kShortConstants{13.0,       0.918939,    0.0833333,
                                            0.00277777, 0.000793651, 0.000592381};

// How far DLOGG's coefficients lie from the true ones, and the Stirling terms
// that it leaves out, 1/(1188 y^9) - 691/(360360 y^11) + 1/(156 y^13): with them
// dlogg_excess is exact to about 1e-17 for y > 13.
constexpr double kExcess1 = kShortConstants.c1 - 1.0 / 12.0;
constexpr double kExcess3 = kShortConstants.c3 - 1.0 / 360.0;
constexpr double kExcess5 = kShortConstants.c5 - 1.0 / 1260.0;
constexpr double kExcess7 = kShortConstants.c7 - 1.0 / 1680.0;
constexpr double kStirling9 = 1.0 / 1188.0;
constexpr double kStirling11 = 691.0 / 360360.0;
constexpr double kStirling13 = 1.0 / 156.0;

constexpr double kSmallestArgument = 1e-09;
constexpr double kLargeArgument = 1e10;
constexpr double kLargestArgument = 1e70;
constexpr double kTooLarge = 1e75;
constexpr double kTooSmall = -1e75;

// ln Gamma(x) by upward shifting and Stirling's series.  The shift loop tests
// before each step, so an argument equal to the threshold is shifted once.
double shifted_stirling(double x, const StirlingConstants& k) {
  double y = x;
  double product = 1.0;
  while (y <= k.shift_threshold) {
    product = product * y;
    y = y + 1.0;
  }
  const double z = 1.0 / (y * y);
  const double correction = k.c1 - z * (k.c3 - z * (k.c5 - z * k.c7));
  return ((y - 0.5) * math::log(y) - y + k.log_sqrt_two_pi) - math::log(product) +
         (1.0 / y) * correction;
}

}  // namespace

void DLGAM(double x, double& result, std::int32_t& error) {
  error = 0;
  // Both range tests are written so that an argument that is not a number takes
  // their upper side and is reported as too large.
  if (!(x <= kLargeArgument)) {
    if (!(x < kLargestArgument)) {
      error = 1;
      result = kTooLarge;
      return;
    }
    // The remaining terms of Stirling's formula are negligible here.
    result = (math::log(x) - 1.0) * x;
    return;
  }
  if (x <= kSmallestArgument) {
    error = -1;
    result = kTooSmall;
    return;
  }
  result = shifted_stirling(x, kMainConstants);
}

double ALGAMI(double x) {
  double result = 0.0;
  std::int32_t ignored = 0;
  DLGAM(x, result, ignored);
  return result;
}

double DLOGG(double x) {
  // The upward shift would pass through the poles or never reach the threshold.
  if (!(x > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  return shifted_stirling(x, kShortConstants);
}

namespace detail {

double dlogg_excess(double x) {
  if (!(x > 0.0)) return std::numeric_limits<double>::quiet_NaN();
  // The same upward shift as DLOGG: the logarithm of the shift product is common
  // to DLOGG and ln Gamma and drops out of the difference.
  double y = x;
  while (y <= kShortConstants.shift_threshold) y = y + 1.0;
  const double z = 1.0 / (y * y);
  const double omitted = kStirling9 - z * (kStirling11 - z * kStirling13);
  const double correction =
      kExcess1 - z * (kExcess3 - z * (kExcess5 - z * (kExcess7 + z * omitted)));
  return (kShortConstants.log_sqrt_two_pi - kLogSqrtTwoPi) + (1.0 / y) * correction;
}

}  // namespace detail
}  // namespace gcrcrit::probability
