#include "probability/loggamma.h"

#include "runtime/elementary.h"

namespace gcrcrit::probability {
namespace {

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
// double-precision literals below (c3 and c7 lie one unit below the doubles
// nearest 1/360 and 1/1680, as written).
constexpr StirlingConstants kMainConstants{18.0,
                                           double(0.9189385332046727f),
                                           0.08333333333333333,
                                           0.002777777777777777,
                                           0.0007936507936507937,
                                           0.0005952380952380952};

// DLOGG's six-digit constants.
constexpr StirlingConstants kShortConstants{13.0,       0.918939,    0.0833333,
                                            0.00277777, 0.000793651, 0.000592381};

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
  return shifted_stirling(x, kShortConstants);
}

}  // namespace gcrcrit::probability
