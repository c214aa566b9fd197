// Tests of the chi-square distribution function CDTR.

#include "probability/chisquare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace gcrcrit::probability {
namespace {

constexpr double kInvalid = -1.0000000409184788e+35;
constexpr double kInfiniteDensity = 1.0000000409184788e+35;

struct ChiSquareCase {
  const char* what;
  double x;
  double nu;
  double p;
  double p_tolerance;  // 0: exact
  double d;            // NaN: not checked
  double d_tolerance;  // 0: exact
  std::int32_t error;
};

constexpr double kUnchecked = std::numeric_limits<double>::quiet_NaN();

void expect_case(const ChiSquareCase& c) {
  double p = 7.0;
  double d = 7.0;
  std::int32_t error = 7;
  CDTR(c.x, c.nu, p, d, error);
  SCOPED_TRACE(testing::Message() << c.what << ": x = " << c.x << ", nu = " << c.nu);
  if (c.p_tolerance == 0.0) {
    EXPECT_EQ(p, c.p);
  } else {
    EXPECT_NEAR(p, c.p, c.p_tolerance);
  }
  if (!std::isnan(c.d)) {
    if (c.d_tolerance == 0.0) {
      EXPECT_EQ(d, c.d);
    } else {
      EXPECT_NEAR(d, c.d, c.d_tolerance);
    }
  }
  EXPECT_EQ(error, c.error);
}

TEST(CdtrTest, RejectedArgumentsAndTheirLimits) {
  const ChiSquareCase cases[] = {
      {"smallest nu", 1.0, double(0.49999f), 0.846489659897, 5e-7, kUnchecked, 0, 0},
      {"nu below the smallest", 1.0, 0.4999, kInvalid, 0, kInvalid, 0, -1},
      {"largest nu", 1.0, 200000.0, 0.0, 0, 0.0, 0, 0},
      {"nu above the largest", 1.0, 200000.5, kInvalid, 0, kInvalid, 0, -1},
      {"negative x", -0.001, 3.0, kInvalid, 0, kInvalid, 0, -1},
  };
  for (const ChiSquareCase& c : cases) expect_case(c);
}

TEST(CdtrTest, EndsOfTheRange) {
  const ChiSquareCase cases[] = {
      {"lower end, nu < 2", 0.0, 1.0, 0.0, 0, kInfiniteDensity, 0, 0},
      {"lower end, nu = 2", 1e-9, 2.0, 0.0, 0, 0.5, 0, 0},
      {"lower end, nu > 2", 1e-9, 3.0, 0.0, 0, 0.0, 0, 0},
      // Pr(chi2_1 <= 5e-9) is about 5.6e-5, but 5e-9 counts as the lower end.
      {"lower end, 5e-9", 5e-9, 1.0, 0.0, 0, kInfiniteDensity, 0, 0},
      {"upper end", 1000001.0, 3.0, 1.0, 0, 0.0, 0, 0},
      {"upper end, large nu", 1000001.0, 150000.0, 1.0, 0, 0.0, 0, 0},
      {"x above 2000", 2500.0, 10.0, 1.0, 0, 0.0, 0, 0},
      {"x = 2000 is computed", 2000.0, 10.0, 1.0, 0, 0.0, 0, 0},
  };
  for (const ChiSquareCase& c : cases) expect_case(c);
}

// Each method and recurrence direction.  Expected values with a tolerance of
// 5e-7 (3e-6 and more for the normal approximation) are Pr(chi2_nu <= x) computed
// in 30-digit arithmetic: the methods agree with the exact distribution to about
// 5e-7.  Those with a tighter tolerance are this routine's own values to the
// digits shown (upper 5 % points, where its error shows).
TEST(CdtrTest, MethodsAgainstTheExactDistribution) {
  const ChiSquareCase cases[] = {
      // Closed form, whole nu/2: exactly 1 - e^(-1) at single precision.
      {"closed form, nu = 2", 2.0, 2.0, 0.6321205496788025, 0, 0.18393973, 5e-9, 0},
      // One step up: P0 - s - s with P0 = 0.6321205496788025 and the recurrence
      // term s = e^(-1)/2 = 0.18393972516059875, both at single precision.
      {"closed form, one step up at nu = 4", 2.0, 4.0, 0.26424109935760498, 0, 0.18393972516059875,
       0, 0},
      {"closed form, four steps up", 18.307, 10.0, 0.94999939, 5e-7, kUnchecked, 0, 0},
      // Series (x <= 10), down, none, up.
      {"series, one step down", 3.841459, 1.0, 0.95000003, 5e-8, kUnchecked, 0, 0},
      {"series, one step down", 0.3, 0.7, 0.556140752486, 5e-7, kUnchecked, 0, 0},
      {"series, one step down", 3.5, 1.5, 0.88811350711, 5e-7, kUnchecked, 0, 0},
      {"series, no step", 7.814728, 3.0, 0.9500002, 5e-8, kUnchecked, 0, 0},
      {"series, no step", 0.001, 2.6, 4.38101403844e-5, 5e-9, kUnchecked, 0, 0},
      {"series at x = 10", 9.99, 3.7, 0.967235192647, 5e-7, kUnchecked, 0, 0},
      // Trapezoidal rule (x > 10), down, none, up.
      {"trapezoid, one step down", 11.0705, 5.0, 0.95000005, 5e-8, kUnchecked, 0, 0},
      {"trapezoid, one step down", 14.4, 0.5, 0.999957151517, 5e-7, kUnchecked, 0, 0},
      {"trapezoid, steps up", 25.0, 17.5, 0.890864150531, 5e-7, kUnchecked, 0, 0},
      {"trapezoid, steps up", 150.0, 120.2, 0.965997311657, 5e-7, kUnchecked, 0, 0},
      {"trapezoid, steps up", 600.0, 555.5, 0.906727277867, 5e-7, kUnchecked, 0, 0},
      // nu = 1000 is still computed exactly; above it the normal approximation
      // (good to a few 1e-6) takes over.
      {"nu = 1000", 1050.0, 1000.0, 0.867525943179, 5e-7, kUnchecked, 0, 0},
      {"normal approximation", 1050.0, 1001.0, 0.862713232628, 1e-5, kUnchecked, 0, 0},
      {"normal approximation", 1001.0, 1001.0, 0.5059441, 5e-8, kUnchecked, 0, 0},
      {"normal approximation", 1200.0, 1111.0, 0.96812588337, 3e-6, kUnchecked, 0, 0},
  };
  for (const ChiSquareCase& c : cases) expect_case(c);
}

// The density is formed with ln 2 at single precision, 1.9e-9 above ln 2, so it
// lies a factor exp(-(nu/2) 1.9e-9) below the true density (1.4e-4 relative at
// nu = 150000); rounding to single precision and the log-gamma error add less
// than 8e-8.
TEST(CdtrTest, DensityCarriesTheSinglePrecisionLn2) {
  struct Density {
    double x, nu, exact;
  };
  const Density cases[] = {
      {2.0, 2.0, 0.18393972058572116},         {0.3, 0.7, 0.5800735242483555},
      {25.0, 17.5, 0.024924564720630404},      {999.0, 999.0, 0.0089235953604339872},
      {1500.0, 1500.0, 0.0072828469538205504}, {150000.0, 150000.0, 0.00072836481110003522},
  };
  const double ln2_excess = double(0.6931472f) - std::numbers::ln2;
  for (const Density& c : cases) {
    double p = 0.0, d = 0.0;
    std::int32_t error = 7;
    CDTR(c.x, c.nu, p, d, error);
    const double expected = c.exact * std::exp(-(c.nu / 2.0) * ln2_excess);
    EXPECT_NEAR(d, expected, 8e-8 * expected) << "x = " << c.x << ", nu = " << c.nu;
  }
}

// The series ends at x = 10 and the trapezoidal rule starts above it; the two
// carry different errors there (3e-7 against 1e-8).
TEST(CdtrTest, SeriesUpToTenTrapezoidAbove) {
  const ChiSquareCase cases[] = {
      {"series at 10", 10.0, 3.0, 0.9814341664, 2e-8, kUnchecked, 0, 0},
      {"trapezoid just above", 10.000001, 3.0, 0.9814338684, 2e-8, kUnchecked, 0, 0},
  };
  for (const ChiSquareCase& c : cases) expect_case(c);
}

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

// Results a rounding error outside [0, 1], or within 1e-8 of an end, are
// returned as that end.  Each case names the value before it is settled.
TEST(CdtrTest, SettlesResultsAtTheEnds) {
  const ChiSquareCase cases[] = {
      {"-5.96e-8 from the recurrence", 10.6, 51.0, 0.0, 0, kUnchecked, 0, 0},
      {"1 + 6.5e-9 from the trapezoid", 28.7, 0.5, 1.0, 0, kUnchecked, 0, 0},
      {"1 - 9.3e-9", 27.8, 0.5, 1.0, 0, kUnchecked, 0, 0},
      {"9.3e-10", 0.1, 11.0, 0.0, 0, kUnchecked, 0, 0},
      {"1.3e-10 from the normal approximation", 743.0, 1000.5, 0.0, 0, kUnchecked, 0, 0},
      {"1 - 6.2e-11 from the normal approximation", 1316.1, 1000.5, 1.0, 0, kUnchecked, 0, 0},
      {"below 1e-8", 50.0, 999.0, 0.0, 0, kUnchecked, 0, 0},
  };
  for (const ChiSquareCase& c : cases) expect_case(c);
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
