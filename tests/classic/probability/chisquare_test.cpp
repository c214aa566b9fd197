// Tests of the chi-square distribution function CDTR beyond its pinned values in
// tests/reference/classic.tsv.

#include "classic/probability/chisquare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace gcrcrit::probability {
namespace {

// nu/2 within 1e-08 above a whole number counts as whole; just below it, the
// fraction is kept and nu = 3.99999999 stays in the branch 2 <= nu < 4.
TEST(CdtrTest, WholeHalfDegreesOfFreedom) {
  double p_above = 0.0, p_below = 0.0, d = 0.0;
  std::int32_t error = 7;
  CDTR(9.0, 4.00000001, p_above, d, error);
  EXPECT_EQ(error, 0);
  CDTR(9.0, 3.99999999, p_below, d, error);
  EXPECT_EQ(error, 0);
  EXPECT_NEAR(p_above, 0.938901, 5e-7);
  EXPECT_NEAR(p_below, 0.938901, 5e-7);
  double p_whole = 0.0;
  CDTR(9.0, 4.0, p_whole, d, error);
  EXPECT_EQ(p_above, p_whole);
  EXPECT_NE(p_below, p_whole);
}

// A trapezoid end correction of exactly zero contributes nothing (its logarithm
// is not taken).  c = (f/156 + 1.0128205) - x/312 vanishes for f = 1/2 near
// x = 317.
TEST(CdtrTest, ZeroEndCorrection) {
  const double f = 0.5;
  const double offset = f / 156.0 + double(1.0128205f);
  double x = 312.0 * offset;
  for (int i = 0; i < 64 && offset - x / 312.0 != 0.0; ++i) {
    x = std::nextafter(x, offset - x / 312.0 < 0.0 ? 0.0 : 1000.0);
  }
  ASSERT_EQ(offset - x / 312.0, 0.0);
  double p = 0.0, d = 0.0;
  std::int32_t error = 7;
  CDTR(x, 3.0, p, d, error);
  EXPECT_EQ(p, 1.0);
  EXPECT_EQ(error, 0);
}

}  // namespace
}  // namespace gcrcrit::probability
