#include "classic/gcr/gcr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>

#include "classic/gcr/coefficients.h"
#include "classic/probability/beta.h"
#include "classic/runtime/line_writer.h"

namespace gcrcrit::gcr {
namespace {

// Six decimals: the coefficients are good to seven significant digits and BDTR's
// probability is rounded to single precision.
constexpr double kSixDecimals = 5e-7;

double probability_for(std::int32_t s, double m, std::int32_t n, double x) {
  COEFGN(s, m, n);
  return GCR(s, m, n, x);
}

std::string line(const std::string& text) {
  return text + std::string(console::kLineEnd);
}

TEST(Gcr, SeriesValues) {
  struct Case {
    std::int32_t s;
    double m;
    std::int32_t n;
    double x;
    double expected;
  };
  const Case cases[] = {
      // even s, one term: 1 - 5 x (1 - x)^2
      {2, 0.0, 1, 0.5, 0.375},
      {2, 0.0, 1, 0.75, 0.765625},
      {2, 0.0, 1, 0.875, 0.931640625},
      {2, 0.0, 1, 0.9, 0.955},
      {2, 0.0, 1, 0.000001, 0.99999500001},  // just above the threshold of 0
      {2, 0.0, 5, 0.6, 0.9680512},
      // even s, alternating signs over three terms
      {4, 1.0, 2, 0.9, 0.89479072},
      {4, 1.0, 2, 0.95, 0.982394819687},
      // odd s: I_x(m + 1, n + 1) in place of 1
      {3, 0.0, 0, 0.9, 0.54},
      {3, 1.0, 2, 0.9, 0.95175},
      {3, 1.0, 1, 0.7, 0.30772},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(probability_for(c.s, c.m, c.n, c.x), c.expected, kSixDecimals)
        << "s=" << c.s << " m=" << c.m << " n=" << c.n << " x=" << c.x;
  }
}

TEST(Gcr, EndPointsAreExactForEverySWithoutMessage) {
  const double threshold = 9.999999974752427e-07;
  struct Case {
    double x;
    double expected;
  };
  const Case cases[] = {
      {0.0, 0.0}, {0.00000099, 0.0},       {-0.00000099, 0.0},      {threshold, 0.0},
      {1.0, 1.0}, {1.0 - 0.00000099, 1.0}, {1.0 + 0.00000099, 1.0},
  };
  COEFGN(3, 1.0, 2);
  for (std::int32_t s : {-3, 0, 1, 2, 3}) {
    for (const auto& c : cases) {
      std::ostringstream out;
      const console::OutputRedirect redirect(out);
      EXPECT_EQ(GCR(s, 1.0, 2, c.x), c.expected) << "s=" << s << " x=" << c.x;
      EXPECT_EQ(out.str(), "");
    }
  }
}

TEST(Gcr, JustInsideTheEndPointsTheSeriesIsEvaluated) {
  COEFGN(2, 0.0, 1);
  const double above_zero = std::nextafter(9.999999974752427e-07, 1.0);
  EXPECT_NEAR(GCR(2, 0.0, 1, above_zero), 0.999995, 1e-6);
  const double below_one = 1.0 - 0.000001;  // 1 - x lies just above the threshold
  EXPECT_LT(GCR(2, 0.0, 1, below_one), 1.0);
  EXPECT_NEAR(GCR(2, 0.0, 1, below_one), 1.0 - 5e-12, 1e-15);
}

TEST(Gcr, SingleRootIsTheBetaDistribution) {
  COEFGN(4, 1.0, 2);  // the table plays no part
  for (double x : {0.1, 0.5, 0.8}) {
    double p = 0.0;
    double density = 0.0;
    std::int32_t error = 0;
    probability::BDTR(x, 1.5 + 1.0, 3.0 + 1.0, p, density, error);
    EXPECT_EQ(GCR(1, 1.5, 3, x), p) << x;
  }
}

TEST(Gcr, BetaErrorValueEntersTheSumUnchecked) {
  // m + 1 = 0.4 lies below the smallest shape parameter BDTR accepts.
  EXPECT_EQ(probability_for(3, -0.6, 1, 0.5), -1.0000000409184788e+35);
}

TEST(Gcr, SBelowOneWritesItsLineAndGivesMinusNine) {
  struct Case {
    std::int32_t s;
    const char* shown;
  };
  const Case cases[] = {{0, "   0.000"}, {-3, "  -3.000"}, {-123456, "********"}};
  for (const auto& c : cases) {
    std::ostringstream out;
    const console::OutputRedirect redirect(out);
    EXPECT_EQ(GCR(c.s, 0.0, 1, 0.5), -9.0);
    EXPECT_EQ(out.str(), line(std::string(" S = ") + c.shown +
                              ",WHENCE NO FURTHER COMPUTATION OF P(GCR) IS POSSIBLE"));
  }
}

// s = 501 uses all 500 entries of the table; one more root has none.
TEST(Gcr, NoCoefficientsBeyondTheTable) {
  // Odd s: I_0.5(1, 2) = 0.75 plus the series, whose terms carry x^(m+s-i) <= 2^-1
  // times entries that are 0 or, left by earlier requests, far below 2^400 times
  // smaller than 1 / x^(m+s-i); so the sum stays 0.75 to rounding.
  EXPECT_NEAR(GCR(501, 0.0, 1, 0.5), 0.75, 1e-12);
  EXPECT_TRUE(std::isnan(GCR(502, 0.0, 1, 0.5)));
}

}  // namespace
}  // namespace gcrcrit::gcr
