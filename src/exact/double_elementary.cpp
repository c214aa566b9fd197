#include "exact/double_elementary.h"

#include <array>
#include <cmath>
#include <limits>

namespace gcrcrit::exact {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// |r / 16| <= 0.0217 and 2 * 0.0217^14 / 14! < 2^-112.
constexpr int kExpDegree = 13;
constexpr int kExpHalvings = 4;  // r / 16, then 16 = 2^4 squarings
// (kExpDegree + 1)!, an exact double (14! < 2^53).
constexpr double kExpDegreeFactorial = 87178291200.0;
constexpr double kLogGuessLimit = 0x1p-30;
constexpr double kStirlingShift = 32.0;
// |B_24| / (24 * 23 w^23) for w >= 32: 156.85 2^-115 < 2^-107.
constexpr double kStirlingRemainder = 0x1p-107;
constexpr double kMargin = 0x1p-50;

DoubleBall undefined() {
  return DoubleBall({kNaN, 0.0}, HUGE_VAL);
}

// |ball| <= the result, rounded upwards.
double magnitude_bound(const DoubleBall& ball) {
  return (std::fabs(ball.hi()) * (1.0 + kMargin) + ball.rad()) * (1.0 + kMargin);
}

// B_2k / (2k (2k - 1)) for k = 1 .. 11, as numerator and denominator.
struct StirlingCoefficient {
  double numerator;
  double denominator;
};
constexpr std::array<StirlingCoefficient, 11> kStirling = {{
    {1.0, 12.0},
    {-1.0, 360.0},
    {1.0, 1260.0},
    {-1.0, 1680.0},
    {1.0, 1188.0},
    {-691.0, 360360.0},
    {1.0, 156.0},
    {-3617.0, 122400.0},
    {43867.0, 244188.0},
    {-174611.0, 125400.0},
    {854513.0, 63756.0},
}};

// Balls of the Stirling coefficients, formed once.
const std::array<DoubleBall, kStirling.size()>& stirling_coefficients() {
  static const auto coefficients = [] {
    std::array<DoubleBall, kStirling.size()> balls;
    for (std::size_t k = 0; k < kStirling.size(); ++k) {
      balls[k] = DoubleBall::exact(kStirling[k].numerator) / kStirling[k].denominator;
    }
    return balls;
  }();
  return coefficients;
}

// Balls of 1 / j! for j <= kExpDegree, formed once.
const std::array<DoubleBall, kExpDegree + 1>& inverse_factorials() {
  static const auto coefficients = [] {
    std::array<DoubleBall, kExpDegree + 1> balls;
    balls[0] = DoubleBall::exact(1.0);
    for (int j = 1; j <= kExpDegree; ++j) {
      balls[static_cast<std::size_t>(j)] =
          balls[static_cast<std::size_t>(j - 1)] / static_cast<double>(j);
    }
    return balls;
  }();
  return coefficients;
}

// (w - 1/2) log w - w + ln sqrt(2 pi) + the series, w >= 32 a double.
[[gnu::always_inline]] inline DoubleBall stirling(double w) {
  const DoubleBall inverse = DoubleBall::exact(1.0) / w;
  const DoubleBall inverse_squared = inverse * inverse;
  const auto& coefficient = stirling_coefficients();
  DoubleBall series = coefficient[10];
  for (std::size_t k = 10; k-- > 0;) series = series * inverse_squared + coefficient[k];
  series = series * inverse;
  const DoubleBall main_part = ball_log(DoubleBall::exact(w)) * (w - 0.5) + (-w);
  return (main_part + log_sqrt_two_pi() + series).plus_error(kStirlingRemainder);
}

}  // namespace

DoubleBall in_double_range(const ScaledBall& value, long limit) {
  if (!value.mantissa.finite() || value.exponent >= limit) return undefined();
  if (value.exponent > -limit) return value.mantissa.scaled(static_cast<int>(value.exponent));
  // |value| <= |mantissa| 2^-limit, whatever the mantissa's magnitude (an
  // exponential's lies up to sqrt 2, and more for a wide argument); the last
  // term covers a bound that rounds into the subnormals.
  const double radius = std::ldexp(magnitude_bound(value.mantissa), -static_cast<int>(limit));
  return DoubleBall({0.0, 0.0}, radius + 0x1p-1074);
}

DoubleBall log_two() {
  return DoubleBall({0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56}, 0x1p-108);
}

DoubleBall log_sqrt_two_pi() {
  return DoubleBall({0x1.d67f1c864beb5p-1, -0x1.65b5a1b7ff5dfp-55}, 0x1p-108);
}

namespace {

[[gnu::always_inline]] inline ScaledBall exp_of(const DoubleBall& y) {
  if (!y.finite() || !(std::fabs(y.hi()) <= 0x1p40)) return {undefined(), 0};
  // Any integer k gives the identity; the nearest keeps |r| below ln 2 / 2.
  const double k = std::nearbyint(y.hi() / log_two().hi());
  const DoubleBall r = (y - log_two() * k).scaled(-kExpHalvings);
  const double rho = magnitude_bound(r);
  if (!(rho <= 0.5)) return {undefined(), 0};
  const auto& coefficient = inverse_factorials();
  DoubleBall power = coefficient[kExpDegree];
  for (std::size_t j = kExpDegree; j-- > 0;) power = power * r + coefficient[j];
  // 2 rho^(d+1) / (d+1)!, each rounding upwards by the margin.
  double remainder = 2.0;
  for (int j = 0; j <= kExpDegree; ++j) remainder *= rho * (1.0 + kMargin);
  power = power.plus_error(remainder / kExpDegreeFactorial * (1.0 + kMargin));
  for (int j = 0; j < kExpHalvings; ++j) power = power * power;
  return {power, static_cast<long>(k)};
}

[[gnu::target("fma")]] ScaledBall fused_exp_of(const DoubleBall& y) {
  return exp_of(y);
}

}  // namespace

ScaledBall ball_exp(const DoubleBall& y) {
  return hardware_fma() ? fused_exp_of(y) : exp_of(y);
}

namespace {

[[gnu::always_inline]] inline DoubleBall log_of(const DoubleBall& z) {
  if (!z.finite() || !(z.hi() - z.rad() > 0.0)) return undefined();
  const double guess = std::log(z.hi());
  const ScaledBall inverse = ball_exp(DoubleBall::exact(-guess));
  if (!inverse.mantissa.finite()) return undefined();
  const DoubleBall d =
      z.scaled(static_cast<int>(inverse.exponent)) * inverse.mantissa + (-1.0);
  const double bound = magnitude_bound(d);
  if (!(bound <= kLogGuessLimit)) return undefined();
  const DoubleBall d_squared = d * d;
  const DoubleBall series = d - d_squared * 0.5 + d_squared * d / 3.0;
  const double remainder = bound * bound * (1.0 + kMargin) * bound * bound * (1.0 + kMargin);
  return (series + guess).plus_error(remainder);
}

[[gnu::target("fma")]] DoubleBall fused_log_of(const DoubleBall& z) {
  return log_of(z);
}

[[gnu::always_inline]] inline DoubleBall log_gamma_of(double a) {
  if (!(a > 0.0) || !(a < 0x1p40)) return undefined();
  if (a >= kStirlingShift) return stirling(a);
  DoubleBall product = DoubleBall::exact(a);
  double w = a + 1.0;
  for (; w < kStirlingShift; w += 1.0) product = product * w;
  return stirling(w) - ball_log(product);
}

[[gnu::target("fma")]] DoubleBall fused_log_gamma_of(double a) {
  return log_gamma_of(a);
}

}  // namespace

DoubleBall ball_log(const DoubleBall& z) {
  return hardware_fma() ? fused_log_of(z) : log_of(z);
}

DoubleBall ball_log_gamma(double a) {
  return hardware_fma() ? fused_log_gamma_of(a) : log_gamma_of(a);
}

}  // namespace gcrcrit::exact
