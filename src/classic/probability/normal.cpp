#include "classic/probability/normal.h"

#include <cmath>

#include "classic/runtime/elementary.h"

namespace gcrcrit::probability {
namespace {

// Abramowitz and Stegun 26.2.17, seven-digit coefficients at single precision.
constexpr double kTailScale = double(0.2316419f);         // p
constexpr double kInverseSqrtTwoPi = double(0.3989423f);  // 1/sqrt(2 pi)
constexpr double kB1 = double(0.3193815f);
constexpr double kB2 = double(0.3565638f);
constexpr double kB3 = double(1.781478f);
constexpr double kB4 = double(1.821256f);
constexpr double kB5 = double(1.330274f);

double tail_polynomial(double t) {
  return (((kB5 * t - kB4) * t + kB3) * t - kB2) * t + kB1;
}

}  // namespace

void NDTR(double x, double& p, double& d) {
  const double t = 1.0 / (1.0 + kTailScale * std::fabs(x));
  d = kInverseSqrtTwoPi * math::exp(-(x * x) / 2.0);
  const double q = tail_polynomial(t);
  p = 1.0 - (t * d) * q;
  // The approximation is of the upper tail at |x|; reflect for the lower tail.
  if (x < 0.0) p = 1.0 - p;
}

}  // namespace gcrcrit::probability
