// Tests of the F distribution routines PROBF and F.

#include "classic/probability/fdist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "classic/runtime/run_end.h"

namespace gcrcrit::probability {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kBelowOne = 0.99999999999999989;  // the largest double below 1

// The series itself is accurate to rounding; what limits PROBF is DLOGG, whose
// errors make exp(L) about 4.64e-7 too small for any degrees of freedom.  So the
// tail that the series computes (the upper tail for x >= 1, the lower one below)
// comes out low by that factor: a relative error between 4.5e-7 and 4.75e-7, which
// a log-gamma function without DLOGG's six-digit constants would not show.  The
// exact tails are mpmath's, rounded to double (f_upper_tail in
// tests/reference/reference.py).
TEST(ProbfTest, TailCarriesTheErrorOfDlogg) {
  struct Case {
    double df1, df2, x, exact;
  };
  const Case cases[] = {
      {2, 2, 3, 0.25},
      {2, 2, 0.5, 0.66666666666666667},
      {4, 20, 2.8661, 0.049998979668865898},
      {1, 4, 7.7086, 0.050000436927807615},
      {3, 4, 0.2, 0.89144791697181113},
      {3, 4, 1.0, 0.47894911923242635},
      {10.5, 7, 1.7, 0.24706900554778493},
      {7, 10.5, 0.6, 0.74447000721816777},
      {1, 1, 0.01, 0.93654896513889286},
      {1, 1, 100, 0.063451034861107139},
      {60, 200, 1.3, 0.092781956500135533},
      {200, 60, 0.8, 0.87032366335041538},
      {2, 5000, 3.0, 0.04987669403647884},
      {5000, 2, 0.3, 0.96424671351605498},
  };
  for (const Case& c : cases) {
    const double p = PROBF(c.df1, c.df2, c.x);
    const double relative_error =
        c.x >= 1.0 ? p / c.exact - 1.0 : (1.0 - p) / (1.0 - c.exact) - 1.0;
    EXPECT_LT(relative_error, -4.5e-7) << c.df1 << ", " << c.df2 << ", " << c.x;
    EXPECT_GT(relative_error, -4.75e-7) << c.df1 << ", " << c.df2 << ", " << c.x;
  }
}

// With a tiny first degree of freedom and y near 1 the series is too long and the
// continued fraction in y, above its balance point, does not converge within its
// iterations: PROBF reports the failed evaluation as BDTR and CDTR do, with 1e35
// at single precision.
TEST(ProbfTest, FractionThatDoesNotConvergeGives1e35) {
  const double cases[][3] = {{0.001, 2e5, 1.0}, {0.001, 2e6, 2.0}, {0.001, 2e9, 1.0}};
  for (const auto& c : cases) {
    EXPECT_EQ(PROBF(c[0], c[1], c[2]), 1.0000000409184788e+35)
        << c[0] << ", " << c[1] << ", " << c[2];
  }
  // Farther out the fraction converges again.
  EXPECT_LT(PROBF(0.001, 2e5, 10.0), 1.0);
}

// x = 1 takes the upper-tail orientation, the point below it the complemented
// one; the DLOGG error enters the two with opposite sign, so PROBF jumps by about
// 4.6e-7 there, whatever the degrees of freedom.
TEST(ProbfTest, JumpAtOne) {
  const double pairs[][2] = {{2, 2}, {1, 1}, {3, 4}, {10, 3}, {30.5, 30.5}, {200, 60}};
  for (const auto& df : pairs) {
    const double jump = PROBF(df[0], df[1], kBelowOne) - PROBF(df[0], df[1], 1.0);
    EXPECT_GT(jump, 4.5e-7) << df[0] << ", " << df[1];
    EXPECT_LT(jump, 4.75e-7) << df[0] << ", " << df[1];
  }
}

// Upper alpha points of the F distribution: the exact quantiles to the digits
// shown (to the last digit of a four-figure table for the first five).
TEST(FTest, UpperCriticalValues) {
  struct Case {
    double df1, df2, alpha, expected, tolerance;
  };
  const Case cases[] = {
      {4, 20, 0.05, 2.8661, 5e-5}, {1, 4, 0.05, 7.7086, 5e-5},    {1, 2, 0.05, 18.513, 5e-4},
      {4, 4, 0.05, 6.3882, 5e-5},  {10, 10, 0.01, 4.8491, 5e-5},  {3, 4, 0.05, 6.5914, 5e-5},
      {2, 4, 0.05, 6.9443, 5e-5},  {7, 10.5, 0.5, 0.96734, 5e-5}, {2, 2, 0.9, 0.11111, 5e-5},
  };
  for (const Case& c : cases) {
    const double x = F(c.df1, c.df2, c.alpha);
    EXPECT_NEAR(x, c.expected, c.tolerance) << c.df1 << ", " << c.df2 << ", " << c.alpha;
    EXPECT_LE(std::fabs(PROBF(c.df1, c.df2, x) - c.alpha), 1e-14)
        << c.df1 << ", " << c.df2 << ", " << c.alpha;
  }
}

TEST(FTest, AlphaOneGivesZero) {
  EXPECT_EQ(F(4.0, 20.0, 1.0), 0.0);
  EXPECT_EQ(F(0.5, 3.0, 1.0), 0.0);
}

TEST(FTest, UnusableArgumentsGive1e38) {
  const double cases[][3] = {
      {4, 4, 0.0},     {4, 4, -0.5},    {4, 4, 1.5},      {4, 4, 1.0000000000000002},
      {0, 4, 0.05},    {4, 0, 0.05},    {kInf, 4, 0.05},  {4, kInf, 0.05},
      {kNaN, 4, 0.05}, {4, kNaN, 0.05}, {-kInf, 4, 0.05},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(F(c[0], c[1], c[2]), 1.0e38) << c[0] << ", " << c[1] << ", " << c[2];
  }
}

TEST(FTest, NegativeDegreesOfFreedomEndTheRunThroughTheSquareRoot) {
  const run::Outcome sqrt_stop =
      run::elementary_stop_outcome(run::Function::kSqrt, run::MathFault::kDomain);
  const double cases[][2] = {{-2, 4}, {4, -2}};
  for (const auto& df : cases) {
    try {
      F(df[0], df[1], 0.05);
      ADD_FAILURE() << "no stop for " << df[0] << ", " << df[1];
    } catch (const run::Ended& ended) {
      EXPECT_EQ(ended.outcome().status, sqrt_stop.status);
      EXPECT_EQ(ended.outcome().diagnostic, sqrt_stop.diagnostic);
    }
  }
}

// When alpha lies inside the jump of PROBF at 1, no trial point meets the
// tolerance: the trial points close in on 1 and the search returns it once the
// step no longer moves it.  A search that did not end would
// meet the test suite's time-out.
TEST(FTest, EndsWhenAlphaLiesInsideTheJumpAtOne) {
  struct Case {
    double df1, df2, alpha;
  };
  std::vector<Case> cases = {{2, 2, 0.5}, {7, 7, 0.5}, {1, 1, 0.5}};
  const double pairs[][2] = {{30.5, 30.5}, {2, 4}, {10, 3}, {200, 200}};
  for (const auto& df : pairs) {
    const double at_one = PROBF(df[0], df[1], 1.0);
    const double below = PROBF(df[0], df[1], kBelowOne);
    for (double w : {0.1, 0.5, 0.9}) cases.push_back({df[0], df[1], at_one + w * (below - at_one)});
  }
  for (const Case& c : cases) {
    const double x = F(c.df1, c.df2, c.alpha);
    EXPECT_EQ(x, 1.0) << c.df1 << ", " << c.df2 << ", " << c.alpha;
  }
}

// With many degrees of freedom the rounding of PROBF can keep every trial point
// outside the tolerance; the search still ends, next to the critical value.
TEST(FTest, EndsWhenRoundingDefeatsTheTolerance) {
  const double x = F(3.0, 10000.0, 0.05);
  EXPECT_NEAR(x, 2.6057967, 5e-7);
  EXPECT_LE(std::fabs(PROBF(3.0, 10000.0, x) - 0.05), 1e-12);
}

}  // namespace
}  // namespace gcrcrit::probability
