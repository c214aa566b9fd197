#include "classic/runtime/elementary.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "classic/runtime/run_end.h"

namespace gcrcrit::math {
namespace {

// Halfway between the largest float and 2^128: from here on a double rounds to
// infinity when converted to single precision.
constexpr double kSingleOverflowThreshold = 0x1.ffffffp127;
constexpr double kLargestSingle = static_cast<double>(std::numeric_limits<float>::max());

}  // namespace

double sqrt(double x) {
  if (std::isnan(x) || x < 0.0) run::elementary_stop(run::Function::kSqrt, run::MathFault::kDomain);
  return std::sqrt(x);
}

double log(double x) {
  if (std::isnan(x) || x < 0.0) run::elementary_stop(run::Function::kLog, run::MathFault::kDomain);
  if (x == 0.0) run::elementary_stop(run::Function::kLog, run::MathFault::kSingularity);
  return std::log(x);
}

double exp(double x) {
  if (std::isnan(x)) run::elementary_stop(run::Function::kExp, run::MathFault::kDomain);
  const double result = std::exp(x);
  if (std::isinf(result) && std::isfinite(x)) {
    run::elementary_stop(run::Function::kExp, run::MathFault::kOverflow);
  }
  return result;
}

double pow(double base, double exponent) {
  return std::pow(base, exponent);
}

double to_single(double x) {
  // Converting a double beyond the float range is undefined in C++; settle those
  // values the way IEEE round-to-nearest does.
  if (std::isfinite(x) && std::fabs(x) > kLargestSingle) {
    const double magnitude = std::fabs(x) >= kSingleOverflowThreshold
                                 ? std::numeric_limits<double>::infinity()
                                 : kLargestSingle;
    return std::copysign(magnitude, x);
  }
  return static_cast<double>(static_cast<float>(x));
}

std::int32_t truncate_to_int32(double x) {
  constexpr std::int32_t kNotRepresentable = std::numeric_limits<std::int32_t>::min();
  if (std::isnan(x)) return kNotRepresentable;
  const double truncated = std::trunc(x);
  if (truncated < -2147483648.0 || truncated > 2147483647.0) return kNotRepresentable;
  return static_cast<std::int32_t>(truncated);
}

void establish_floating_point_environment() {
  std::fesetround(FE_TONEAREST);
  // Masked exceptions are the default on every supported platform; clearing the
  // flags leaves no trace of the start-up code.
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace gcrcrit::math
