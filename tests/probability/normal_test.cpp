// Tests of the normal distribution function NDTR.

#include "probability/normal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace gcrcrit::probability {
namespace {

struct NormalCase {
  double x;
  double p;
  double p_tolerance;  // 0: exact
  double d;
  double d_tolerance;  // 0: exact
};

TEST(NdtrTest, Values) {
  const NormalCase cases[] = {
      // At 0 the density is the single-precision 1/sqrt(2 pi) itself, and the
      // seven-digit coefficients leave P off 1/2.
      {0.0, 0.50000016, 5e-9, 0.3989422917366028, 0.0},
      {1.96, 0.97500218, 5e-9, 0.05844095, 5e-9},
      {-1.96, 0.02499782, 5e-9, 0.05844095, 5e-9},
      {1.0, 0.84134478, 5e-9, 0.24197073, 5e-9},
      {-1.0, 0.15865522, 5e-9, 0.24197073, 5e-9},
      // Far tails: P rounds to the end, the density underflows quietly.
      {10.0, 1.0, 0.0, 7.6946e-23, 5e-27},
      {-10.0, 0.0, 0.0, 7.6946e-23, 5e-27},
      {40.0, 1.0, 0.0, 0.0, 0.0},
      {-40.0, 0.0, 0.0, 0.0, 0.0},
      {1e300, 1.0, 0.0, 0.0, 0.0},
  };
  for (const NormalCase& c : cases) {
    double p = -1.0;
    double d = -1.0;
    NDTR(c.x, p, d);
    EXPECT_NEAR(p, c.p, c.p_tolerance) << "x = " << c.x;
    EXPECT_NEAR(d, c.d, c.d_tolerance) << "x = " << c.x;
  }
}

// Abramowitz and Stegun 26.2.17 is good to 7.5e-8 with exact coefficients; the
// single-precision ones bring the error to about 2.3e-7, largest near 0.  A wrong
// coefficient or operation order shows up far beyond that.
TEST(NdtrTest, AccurateToTheApproximationError) {
  for (double x = -6.0; x <= 6.0; x += 0.125) {
    double p = 0.0;
    double d = 0.0;
    NDTR(x, p, d);
    EXPECT_NEAR(p, 0.5 * std::erfc(-x / std::sqrt(2.0)), 2.4e-7) << "x = " << x;
    // The density carries the single-precision 1/sqrt(2 pi): 2.84e-8 relative.
    const double density = std::exp(-x * x / 2.0) / std::sqrt(2.0 * std::numbers::pi);
    EXPECT_NEAR(d, density, 2.9e-8 * density) << "x = " << x;
  }
}

TEST(NdtrTest, ReflectionAboutZero) {
  const double points[] = {0.001, 0.3, 1.5, 2.75, 4.0, 7.0};
  for (double x : points) {
    double p_plus = 0.0, d_plus = 0.0, p_minus = 0.0, d_minus = 0.0;
    NDTR(x, p_plus, d_plus);
    NDTR(-x, p_minus, d_minus);
    EXPECT_NEAR(p_plus + p_minus, 1.0, 2e-16) << "x = " << x;
    EXPECT_EQ(d_plus, d_minus) << "x = " << x;
  }
}

}  // namespace
}  // namespace gcrcrit::probability
