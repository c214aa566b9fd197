// Tests of the beta distribution function BDTR.

#include "probability/beta.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "probability/chisquare.h"

namespace gcrcrit::probability {
namespace {

constexpr double kInvalid = -1.0000000409184788e+35;
constexpr double kHuge = 1.0000000409184788e+35;
constexpr double kUnchecked = std::numeric_limits<double>::quiet_NaN();

struct BetaCase {
  const char* what;
  double x;
  double a;
  double b;
  double p;
  double p_tolerance;  // 0: exact
  double d;            // NaN: not checked
  std::int32_t error;
};

void expect_case(const BetaCase& c) {
  double p = 7.0;
  double d = 7.0;
  std::int32_t error = 7;
  BDTR(c.x, c.a, c.b, p, d, error);
  SCOPED_TRACE(testing::Message() << c.what << ": x = " << c.x << ", a = " << c.a
                                  << ", b = " << c.b);
  if (c.p_tolerance == 0.0) {
    EXPECT_EQ(p, c.p);
  } else {
    EXPECT_NEAR(p, c.p, c.p_tolerance);
  }
  if (!std::isnan(c.d)) {
    EXPECT_EQ(d, c.d);
  }
  EXPECT_EQ(error, c.error);
}

TEST(BdtrTest, RejectedArgumentsAndTheirLimits) {
  const BetaCase cases[] = {
      {"smallest a", 0.3, double(0.49999f), 3.0, 0.8400731, 5e-8, kUnchecked, 0},
      {"a below the smallest", 0.3, 0.4999899, 3.0, kInvalid, 0, kInvalid, -2},
      {"b below the smallest", 0.3, 3.0, 0.4999899, kInvalid, 0, kInvalid, -2},
      {"largest b", 0.3, 2.0, 100000.0, 1.0, 0, 0.0, 0},
      {"b above the largest", 0.3, 2.0, 100000.5, kInvalid, 0, kInvalid, -2},
      {"a above the largest", 0.3, 100000.5, 2.0, kInvalid, 0, kInvalid, -2},
      {"x below 0", -0.1, 2.0, 3.0, kInvalid, 0, kInvalid, -2},
      {"x above 1", 1.1, 2.0, 3.0, kInvalid, 0, kInvalid, -2},
  };
  for (const BetaCase& c : cases) expect_case(c);
}

// At the ends the density depends on whether the exponent a - 1 (or b - 1) is
// negative, zero or positive; a shape equal to 1 gives 1/B(a, b).
TEST(BdtrTest, EndsOfTheInterval) {
  const BetaCase cases[] = {
      {"x = 0, a < 1", 0.0, 0.5, 3.0, 0.0, 0, kHuge, 0},
      {"x = 0, a = 1", 0.0, 1.0, 3.0, 0.0, 0, 3.0, 0},
      {"x = 0, a > 1", 0.0, 3.0, 3.0, 0.0, 0, 0.0, 0},
      {"x = 1, b < 1", 1.0, 3.0, 0.5, 1.0, 0, kHuge, 0},
      {"x = 1, b = 1", 1.0, 3.0, 1.0, 1.0, 0, 3.0, 0},
      {"x = 1, b > 1", 1.0, 3.0, 2.0, 1.0, 0, 0.0, 0},
      {"within 1e-8 of 0", 5e-9, 2.0, 3.0, 0.0, 0, 0.0, 0},
      {"within 1e-8 of 1", 1.0 - 5e-9, 2.0, 3.0, 1.0, 0, 0.0, 0},
  };
  for (const BetaCase& c : cases) expect_case(c);
}

TEST(BdtrTest, ClosedFormsForAShapeEqualToOne) {
  const BetaCase cases[] = {
      // P = x is neither rounded nor snapped.
      {"a = b = 1", 0.25, 1.0, 1.0, 0.25, 0, 1.0, 0},
      {"a = b = 1, tiny x", 2e-8, 1.0, 1.0, 2e-8, 0, 1.0, 0},
      // 1 - (1 - x)^b and x^a, rounded to single precision, as is the density.
      {"a = 1", 0.3, 1.0, 3.0, 0.6570000052452087, 0, 1.4700000286102295, 0},
      {"b = 1", 0.3, 3.0, 1.0, 0.027000000700354576, 0, 0.27000001072883606, 0},
      // Within 1e-8 of 1 counts as 1, but the closed form uses b itself.
      {"a = 1 + 5e-9", 0.3, 1.000000005, 3.0, 0.6570000052452087, 0, kUnchecked, 0},
      {"b = 1 + 5e-9", 0.3, 3.0, 1.000000005, 0.027000000700354576, 0, kUnchecked, 0},
  };
  for (const BetaCase& c : cases) expect_case(c);
}

// a = 1 + 2e-8 is no longer 1 and goes through the continued fraction, which sees
// the difference: I_0.001(1 + 2e-8, 3) = 0.00299700063587 against the closed form's
// 1 - 0.999^3 = 0.002997001 (half a single-precision unit there is 1.2e-10).
TEST(BdtrTest, ShapeJustAboveOneTakesTheGeneralMethod) {
  double p = 0.0, d = 0.0;
  std::int32_t error = 7;
  BDTR(0.001, 1.00000002, 3.0, p, d, error);
  EXPECT_NEAR(p, 0.00299700063587, 1.2e-10);
  EXPECT_EQ(error, 0);
  BDTR(0.001, 1.0, 3.0, p, d, error);
  EXPECT_NEAR(p, 0.002997001, 1.2e-10);
}

// The continued fraction in both orientations, with and without the recurrence
// step, against I_x(a, b) computed in 30-digit arithmetic: single-precision
// rounding plus the log-gamma error keep the results within 6e-8.
TEST(BdtrTest, GeneralMethodAgainstTheIncompleteBetaFunction) {
  const BetaCase cases[] = {
      {"kept, recurrence", 0.05, 0.5, 0.5, 0.14356629312870627, 6e-8, kUnchecked, 0},
      {"kept, recurrence", 0.01, 0.5, 400.0, 0.99541243040663351, 6e-8, kUnchecked, 0},
      {"kept, recurrence", 0.2, 0.7, 5.0, 0.78370617435534522, 6e-8, kUnchecked, 0},
      {"kept", 0.35, 1.3, 2.5, 0.55840208334458845, 6e-8, kUnchecked, 0},
      {"kept", 0.4, 60.0, 80.0, 0.24883268951248593, 6e-8, kUnchecked, 0},
      {"at one half", 0.5, 0.5, 0.7, 0.6003642321330015, 6e-8, kUnchecked, 0},
      {"symmetric", 0.5, 400.0, 400.0, 0.5, 6e-8, kUnchecked, 0},
      {"exchanged", 0.65, 13.0, 8.0, 0.60102660460316387, 6e-8, kUnchecked, 0},
      {"exchanged", 0.7, 100.0, 50.0, 0.80544816622775349, 6e-8, kUnchecked, 0},
      {"exchanged", 0.8, 5.0, 10.5, 0.99997597611497479, 6e-8, kUnchecked, 0},
      {"exchanged, recurrence", 0.999, 100.0, 0.5, 0.65504351632442959, 6e-8, kUnchecked, 0},
      // a = 1000 is still below the chi-square hand-over.
      {"a = 1000", 0.998, 1000.0, 2.0, 0.40519356734005033, 6e-8, kUnchecked, 0},
  };
  for (const BetaCase& c : cases) expect_case(c);
}

// The orientation decides which side the log-gamma error lands on.  Kept, the
// tiny probability 2.874e-6 is exact to one single-precision unit (2.3e-13);
// exchanged, 1 - Q would carry DLGAM's relative error of 1.6e-8 as an absolute
// one.
TEST(BdtrTest, OrientationCases) {
  const BetaCase cases[] = {
      {"x = 0.3, a = 2, b = 3", 0.3, 2.0, 3.0, 0.3483000099658966, 0, 1.7640000581741333, 0},
      {"x > 0.5 but kept", 0.6, 30.0, 2.0, 2.873960956e-06, 2.3e-13, kUnchecked, 0},
      {"exchanged", 0.7, 2.5, 1.7, 0.64246327, 5e-9, kUnchecked, 0},
      {"x <= 0.5 but exchanged", 0.45, 10.0, 20.0, 0.90871358, 5e-9, kUnchecked, 0},
  };
  for (const BetaCase& c : cases) expect_case(c);
}

// Above 1000, 2a(1 - x)/x (or 2bx/(1 - x)) is treated as chi-square with 2b (or
// 2a) degrees of freedom; both arguments are rounded to single precision.
TEST(BdtrTest, ChiSquareHandOver) {
  struct HandOver {
    double x, a, b, chi_square, degrees_of_freedom;
    bool complement;
  };
  const HandOver cases[] = {
      {0.998, 1000.5, 2.0, 2.0 * 1000.5 * 0.002 / 0.998, 4.0, true},
      {0.3, 1000.5, 2.0, 4669.0, 4.0, true},
      {0.001, 2.0, 1000.5, 2.0 * 1000.5 * 0.001 / 0.999, 4.0, false},
      {0.3, 2.0, 1000.5, 857.5714111328125, 4.0, false},
      {0.9, 1500.0, 1200.0, 2.0 * 1500.0 * 0.1 / 0.9, 2400.0, true},
  };
  for (const HandOver& c : cases) {
    double expected = 0.0, ignored_density = 0.0;
    std::int32_t expected_error = 7;
    CDTR(double(float(c.chi_square)), c.degrees_of_freedom, expected, ignored_density,
         expected_error);
    if (c.complement) expected = 1.0 - expected;
    double p = 7.0, d = 7.0;
    std::int32_t error = 7;
    BDTR(c.x, c.a, c.b, p, d, error);
    EXPECT_EQ(p, expected) << "x = " << c.x << ", a = " << c.a << ", b = " << c.b;
    EXPECT_EQ(error, expected_error);
  }
  // The approximation against I_0.998(1000.5, 2) = 0.40492310 and
  // I_0.001(2, 1000.5) = 0.26479318.
  double p = 0.0, d = 0.0;
  std::int32_t error = 7;
  BDTR(0.998, 1000.5, 2.0, p, d, error);
  EXPECT_NEAR(p, 0.40492310036, 5e-4);
  BDTR(0.001, 2.0, 1000.5, p, d, error);
  EXPECT_NEAR(p, 0.26479318209, 1e-6);
}

// A result of the general method within 1e-8 of 0 is 0; one below 0 by at most
// 1e-7 is 0 too; further outside [0, 1] it is a failure that keeps the density.
// For shape parameters of several hundred near the mode, 80 levels of the
// continued fraction do not converge and produce such values.
TEST(BdtrTest, RangeOfTheGeneralMethod) {
  const BetaCase cases[] = {
      {"I = 5.05e-9 snaps to 0", 2.9e-5, 2.0, 3.0, 0.0, 0, kUnchecked, 0},
      {"I = 1.5e-8 stays", 5e-5, 2.0, 3.0, 1.4999e-8, 1e-12, kUnchecked, 0},
      {"-1.43e-8 becomes 0", 0.78223550000000008, 1000.0, 200.0, 0.0, 0, kUnchecked, 0},
      {"-2.06e-4 fails", 0.78, 1000.0, 200.0, kHuge, 0, double(0.0007375053f), 2},
      {"1 + 4.2e-5 fails", 0.2175, 200.0, 1000.0, kHuge, 0, double(0.0018552330f), 2},
  };
  for (const BetaCase& c : cases) expect_case(c);
}

}  // namespace
}  // namespace gcrcrit::probability
