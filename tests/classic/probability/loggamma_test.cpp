// Tests of the log-gamma functions DLGAM, ALGAMI and DLOGG beyond their pinned
// values in tests/reference/classic.tsv.

#include "classic/probability/loggamma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace gcrcrit::probability {
namespace {

// DLGAM holds ln sqrt(2 pi) at single precision; every shifted-Stirling result is
// off from ln Gamma by the rounding of that constant.  The series' own truncation
// error is below 1e-14 for y > 18; the cancellation between the Stirling terms and
// ln of the shift product costs a few units of 1e-15 for small x.
const double kSingleLogSqrtTwoPiError = double(0.9189385332046727f) - 0.91893853320467274178;

// Shifted Stirling series over the working range: ln Gamma(x) plus the constant's
// rounding error, to a few units in the last place of the result.
TEST(DlgamTest, AgreesWithLogGammaUpToTheSingleConstant) {
  const double arguments[] = {1.0000001e-9, 1e-6, 0.1,  0.5,  1.0,   1.5,    2.0, 3.7,
                              17.99,        18.0, 18.5, 19.0, 100.0, 1234.5, 1e5, 1e8};
  for (double x : arguments) {
    double result = 0.0;
    std::int32_t error = 99;
    DLGAM(x, result, error);
    const double expected = std::lgamma(x) + kSingleLogSqrtTwoPiError;
    EXPECT_NEAR(result, expected, 3e-14 * std::fmax(1.0, std::fabs(expected))) << "x = " << x;
    EXPECT_EQ(error, 0) << "x = " << x;
  }
}

TEST(AlgamiTest, ReturnsDlgamResultIncludingSentinels) {
  const double arguments[] = {0.0, -1.0, 1e-9, 0.25, 7.5, 42.0, 1e12, 1e70};
  for (double x : arguments) {
    double result = 0.0;
    std::int32_t error = 0;
    DLGAM(x, result, error);
    EXPECT_EQ(ALGAMI(x), result) << "x = " << x;
  }
  EXPECT_EQ(ALGAMI(0.0), -1e75);
}

TEST(DloggTest, DiffersFromDlgamByAbout4point8e7) {
  const double arguments[] = {0.5, 1.0, 2.5, 10.0, 30.0, 500.0};
  for (double x : arguments) {
    double main = 0.0;
    std::int32_t error = 0;
    DLGAM(x, main, error);
    EXPECT_NEAR(DLOGG(x) - main, 4.8e-7, 0.04e-7) << "x = " << x;
  }
}

// Arguments the upward shift cannot handle end at once: below -2^53 the shift no
// longer moves the argument, and zero and the negative integers are poles.
TEST(DloggTest, NotPositiveArgumentsGiveNotANumber) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (double x : {0.0, -0.5, -3.0, -1e300, -kInf, kNaN}) {
    EXPECT_TRUE(std::isnan(DLOGG(x))) << "x = " << x;
  }
}

}  // namespace
}  // namespace gcrcrit::probability
