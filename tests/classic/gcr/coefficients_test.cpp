#include "classic/gcr/coefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace gcrcrit::gcr {
namespace {

// Seven significant digits: pi at single precision and the log-gamma offsets move
// the coefficients by a few units in the eighth.
constexpr double kSevenDigits = 1e-7;

std::vector<double> entries(std::int32_t first, std::int32_t last) {
  std::vector<double> values;
  for (std::int32_t j = first; j <= last; ++j) values.push_back(coefficient(j));
  return values;
}

struct CoefficientCase {
  std::int32_t s;
  double m;
  std::int32_t n;
  std::vector<double> expected;  // c_1 ... c_(s-1), exact values of the closed form
};

TEST(Coefficients, AgreeWithTheClosedForm) {
  const CoefficientCase cases[] = {
      // m = n = 0: the recurrence alone, second coefficients positive
      {2, 0.0, 0, {3.0}},
      {3, 0.0, 0, {10.0, 5.0}},
      {4, 0.0, 0, {35.0, 35.0, 10.0}},
      {5, 0.0, 0, {126.0, 189.0, 91.0, 14.0}},
      // m and n enter the log-gamma arguments, the ratio and the carried term
      {2, 0.0, 1, {5.0}},
      {2, 0.0, 5, {13.0}},
      {3, 1.0, 2, {110.0, 44.0}},
      {4, 1.0, 2, {514.8, 429.0, 99.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "s=" << c.s << " m=" << c.m << " n=" << c.n);
    COEFGN(c.s, c.m, c.n);
    EXPECT_FALSE(coefficients_overflowed());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_NEAR(coefficient(static_cast<std::int32_t>(i) + 1), c.expected[i],
                  kSevenDigits * c.expected[i])
          << "entry " << i + 1;
    }
  }
}

TEST(Coefficients, AllShareTheFactorOfSinglePrecisionPiAndLogGamma) {
  // Every log-gamma value lies 1.5634e-8 below ln Gamma (ln sqrt(2 pi) is held at
  // single precision); the six of them enter L with net weight -2.  sqrt(pi) at
  // single precision adds 1.3909e-8.  Together the coefficients come out larger
  // than the closed form by the factor 1 + 4.5182e-8.
  constexpr double kFactor = 1.0 + 4.5182e-8;
  constexpr double kRelative = 1e-11;
  COEFGN(5, 0.0, 0);
  const double exact[] = {126.0, 189.0, 91.0, 14.0};
  for (std::int32_t j = 1; j <= 4; ++j) {
    const double expected = exact[j - 1] * kFactor;
    EXPECT_NEAR(coefficient(j), expected, kRelative * expected) << "entry " << j;
  }
  COEFGN(2, 0.0, 1);
  EXPECT_NEAR(coefficient(1), 5.0 * kFactor, kRelative * 5.0);
}

TEST(Coefficients, ShorterRequestKeepsTheEntriesBeyondIt) {
  COEFGN(5, 0.0, 0);
  const std::vector<double> left_over = entries(3, 4);
  COEFGN(3, 0.0, 0);
  EXPECT_NEAR(coefficient(1), 10.0, kSevenDigits * 10.0);
  EXPECT_NEAR(coefficient(2), 5.0, kSevenDigits * 5.0);
  EXPECT_EQ(entries(3, 4), left_over);
}

TEST(Coefficients, FirstExponentAboveTheGuardOverflowsAtOnce) {
  COEFGN(35, 0.0, 1000);  // first exponent about 170.73: a complete table
  ASSERT_FALSE(coefficients_overflowed());
  for (std::int32_t j = 1; j <= 34; ++j) EXPECT_TRUE(std::isfinite(coefficient(j))) << j;
  const std::vector<double> rest = entries(2, 500);

  COEFGN(36, 0.0, 1000);  // first exponent about 174.83
  EXPECT_EQ(coefficient(1), -13.199999809265137);
  EXPECT_TRUE(coefficients_overflowed());
  EXPECT_EQ(entries(2, 500), rest);
}

TEST(Coefficients, ProductGuardStopsPartWayThroughTheTable) {
  COEFGN(101, 0.0, 1);
  ASSERT_FALSE(coefficients_overflowed());
  const std::vector<double> complete = entries(1, 100);
  for (double c : complete) EXPECT_TRUE(std::isfinite(c));

  // The first exponent (about 139.2) passes; at j = 27 the exponent of
  // exp(e) r q exceeds 174.5.
  COEFGN(102, 0.0, 1);
  EXPECT_EQ(coefficient(1), kOverflowMarker);
  for (std::int32_t j = 2; j <= 26; ++j) {
    EXPECT_NE(coefficient(j), complete[static_cast<std::size_t>(j - 1)]) << "entry " << j;
  }
  for (std::int32_t j = 27; j <= 100; ++j) {
    EXPECT_EQ(coefficient(j), complete[static_cast<std::size_t>(j - 1)]) << "entry " << j;
  }
}

TEST(Coefficients, RequestsWithoutCoefficientsWriteOnlyTheMarker) {
  struct Request {
    std::int32_t s;
    double m;
  };
  const Request requests[] = {
      // m not above -1: log-gamma and logarithm arguments would not be positive
      {3, -1.0},
      {4, -7.5},
      {3, std::numeric_limits<double>::quiet_NaN()},
      // s - 1 beyond the 500 entries of the table
      {502, 0.0},
      {std::numeric_limits<std::int32_t>::max(), 0.0},
  };
  for (const auto& r : requests) {
    SCOPED_TRACE(testing::Message() << "s=" << r.s << " m=" << r.m);
    COEFGN(5, 0.0, 0);
    const std::vector<double> rest = entries(2, 500);
    COEFGN(r.s, r.m, 1);
    EXPECT_EQ(coefficient(1), kOverflowMarker);
    EXPECT_EQ(entries(2, 500), rest);
  }
}

// s = 501 needs all 500 entries and is the largest s that gets coefficients;
// with ordinary n its first exponent (about 690) overflows at once, so the
// boundary shows with an n that makes it small: the entries up to the guard are
// written for s = 501, none for s = 502.
TEST(Coefficients, FiveHundredAndOneRootsAreTheLargestComputed) {
  COEFGN(5, 0.0, 0);
  const std::vector<double> rest = entries(2, 500);
  COEFGN(502, 0.0, -240);
  EXPECT_EQ(coefficient(1), kOverflowMarker);
  EXPECT_EQ(entries(2, 500), rest);
  COEFGN(501, 0.0, -240);
  EXPECT_EQ(coefficient(1), kOverflowMarker);
  for (std::int32_t j = 2; j <= 23; ++j) EXPECT_GT(coefficient(j), 1e39) << "entry " << j;
  EXPECT_EQ(entries(24, 500), std::vector<double>(rest.begin() + 22, rest.end()));
}

TEST(Coefficients, MarginalMStillGivesCoefficients) {
  // Just above -1 every argument stays positive; the table is complete up to s = 102.
  COEFGN(102, -0.999, 1);
  EXPECT_FALSE(coefficients_overflowed());
  EXPECT_GT(coefficient(1), 0.0);
}

TEST(Coefficients, TableHoldsEntriesOneToFiveHundred) {
  EXPECT_EQ(coefficient(500), 0.0);  // never written: no request gets that far
  EXPECT_TRUE(std::isnan(coefficient(0)));
  EXPECT_TRUE(std::isnan(coefficient(501)));
}

}  // namespace
}  // namespace gcrcrit::gcr
