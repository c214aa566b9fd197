// Tests of the normal distribution function NDTR beyond its pinned values in
// tests/reference/classic.tsv.

#include "classic/probability/normal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace gcrcrit::probability {
namespace {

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
