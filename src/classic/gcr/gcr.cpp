#include "classic/gcr/gcr.h"

#include <array>
#include <cmath>
#include <limits>

#include "classic/gcr/coefficients.h"
#include "classic/probability/beta.h"
#include "classic/runtime/elementary.h"
#include "classic/runtime/line_writer.h"

namespace gcrcrit::gcr {
namespace {

// 0.000001 at single precision.  Within it of 0 or 1 the probability is taken as
// exact; there the powers of the series would only add rounding noise.
constexpr double kEndPointThreshold = double(0.000001f);
static_assert(kEndPointThreshold == 9.999999974752427e-07);

double report_undefined(std::int32_t s) {
  using namespace console;
  static constexpr std::array<Item, 3> kLayout = {
      Literal{" S = "}, FixedField{8, 3},
      Literal{",WHENCE NO FURTHER COMPUTATION OF P(GCR) IS POSSIBLE"}};
  write(kLayout, {static_cast<double>(s)});
  return kUndefinedProbability;
}

double beta_probability(double x, double m, std::int32_t n) {
  double p = 0.0;
  double density = 0.0;
  std::int32_t error = 0;
  probability::BDTR(x, m + 1.0, static_cast<double>(n) + 1.0, p, density, error);
  return p;
}

// The s - 1 terms of the series, leading sign negative.  The first term carries
// x^(m+s-1); each further one is the previous divided by x.
double alternating_series(std::int32_t s, double m, std::int32_t n, double x) {
  const double power_of_complement = math::pow(1.0 - x, static_cast<double>(n) + 1.0);
  const double power_of_x = math::pow(x, m + static_cast<double>(s));
  double term = power_of_x * power_of_complement;
  double sign = 1.0;
  double sum = 0.0;
  for (std::int32_t i = 1; i <= s - 1; ++i) {
    term = term / x;
    sign = -sign;
    sum = ((term * coefficient(i)) * sign) + sum;
  }
  return sum;
}

}  // namespace

double GCR(std::int32_t s, double m, std::int32_t n, double x) {
  if (std::fabs(x) - kEndPointThreshold <= 0.0) return 0.0;
  if (std::fabs(1.0 - x) - kEndPointThreshold <= 0.0) return 1.0;
  if (s < 1) return report_undefined(s);
  if (s == 1) return beta_probability(x, m, n);
  if (s - 1 > kCoefficientEntries) return std::numeric_limits<double>::quiet_NaN();

  const double sum = alternating_series(s, m, n, x);
  if (s % 2 != 0) return sum + beta_probability(x, m, n);
  return sum + 1.0;
}

}  // namespace gcrcrit::gcr
