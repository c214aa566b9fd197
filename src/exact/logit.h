#pragma once
// The coordinate of the critical-value searches, certified and in double
// precision: the logit t = log(x / (1 - x)), in which logit P is close to
// linear at both ends of [0, 1].

#include <cmath>

namespace gcrcrit::exact {

// x = 1 / (1 + e^-t), formed without overflow for t of either sign.
inline double point_of_logit(double t) {
  if (t >= 0.0) return 1.0 / (1.0 + std::exp(-t));
  const double e = std::exp(t);
  return e / (1.0 + e);
}

// t = log(x / (1 - x)) for 0 < x < 1, as log x - log1p(-x).
inline double logit_of(double x) {
  return std::log(x) - std::log1p(-x);
}

// The logit of the critical level P = 1 - alpha, 0 < alpha < 1.
inline double critical_level_logit(double alpha) {
  return std::log(1.0 - alpha) - std::log(alpha);
}

// Bounds a search function logit P - level, and stands for it where P is 0 or
// 1 to the working accuracy: e^-1e9 is far below any level.
inline constexpr double kUnboundedGap = 1.0e9;

}  // namespace gcrcrit::exact
