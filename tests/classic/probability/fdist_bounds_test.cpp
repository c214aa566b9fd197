// Tests of the bounds on PROBF's series and F's upward walk.  Within them PROBF
// and F give the bits of the unbounded classic method (unbounded_fdist.h); beyond
// them PROBF takes the same probability from a continued fraction and the walk
// doubles its step, and the printed critical value stays that of the unbounded
// method wherever that can still be run.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "classic/probability/beta_fraction.h"
#include "classic/probability/fdist.h"
#include "classic/probability/fdist_bounds.h"
#include "classic/probability/loggamma.h"
#include "classic/runtime/line_writer.h"
#include "unbounded_fdist.h"

namespace gcrcrit::probability {
namespace {

using detail::kSeriesTermBound;
using detail::kWalkStepBound;

// sum over k >= 0 of (p + q)_k / (p + 1)_k w^k, term by term to convergence.
double hypergeometric_series(double p, double q, double w) {
  double sum = 1.0;
  double term = 1.0;
  for (double k = 0.0;; k = k + 1.0) {
    term = term * (p + q + k) / (p + 1.0 + k) * w;
    const double next = sum + term;
    if (next == sum) return sum;
    sum = next;
  }
}

TEST(BetaFractionTest, EqualsTheSeriesBelowTheBalancePoint) {
  struct Case {
    double p, q, w;
  };
  const Case cases[] = {
      {2, 3, 0.1},    {0.5, 0.5, 0.3}, {10, 200, 0.02},    {1e3, 1e3, 0.45}, {1e4, 2, 0.99},
      {1e-3, 5, 0.1}, {5, 1e5, 1e-5},  {1e6, 1e6, 0.4999}, {1, 1e9, 1e-9},   {2.5, 1e8, 1e-8},
  };
  for (const Case& c : cases) {
    const detail::FractionValue f = detail::beta_fraction(c.p, c.q, c.w);
    const double series = hypergeometric_series(c.p, c.q, c.w);
    EXPECT_TRUE(f.converged) << c.p << ", " << c.q << ", " << c.w;
    EXPECT_NEAR(f.value / series - 1.0, 0.0, 1e-12) << c.p << ", " << c.q << ", " << c.w;
  }
}

// At w = p/(p + q), the balance point of the beta distribution, the fraction is
// slowest; with parameters of the size the dialog can produce it still converges
// within a few thousand iterations.
TEST(BetaFractionTest, ConvergesAtTheBalancePointOfLargeParameters) {
  const double p31 = 2147483648.0;
  const double cases[][2] = {{p31, p31}, {1e6, 1e6}, {p31, 1e300}, {1e9, 2.0}};
  for (const auto& c : cases) {
    const detail::FractionValue f = detail::beta_fraction(c[0], c[1], c[0] / (c[0] + c[1]));
    EXPECT_TRUE(f.converged) << c[0] << ", " << c[1];
    EXPECT_LT(f.iterations, 10000) << c[0] << ", " << c[1];
    EXPECT_TRUE(std::isfinite(f.value)) << c[0] << ", " << c[1];
  }
}

// DLOGG's excess over ln Gamma: about 4.668e-7 from its ln sqrt(2 pi) alone, a
// little less where its truncated 1/(12 y) matters.  Checked against the
// difference of the two log-gamma values where that is accurate (ln Gamma small).
TEST(DloggExcessTest, IsDloggLessLogGamma) {
  for (double x : {1e-3, 0.5, 1.0, 2.5, 12.9, 13.0, 14.0, 30.0, 100.0}) {
    EXPECT_NEAR(detail::dlogg_excess(x), DLOGG(x) - std::lgamma(x), 2e-14) << x;
  }
  EXPECT_NEAR(detail::dlogg_excess(1e300), 0.918939 - 0.91893853320467274178, 1e-22);
  EXPECT_TRUE(std::isnan(detail::dlogg_excess(0.0)));
  EXPECT_TRUE(std::isnan(detail::dlogg_excess(-1.0)));
}

// Beyond the series bound, in both orientations and on both sides of the balance
// point, where the unbounded series can still be run (1.5e5 to 2.4e7 terms).
// In y, below the balance point, the fraction and the series share the prefactor
// exp(L) and agree to the rounding of the long series.  Above it the complement
// is formed with DLOGG's designed excess, while the series form also carries the
// rounding of L, a few units of its largest log-gamma value (2e-9 for values of
// 1.3e7), so there the tolerance is that rounding.
TEST(BoundedProbfTest, LongSeriesGiveTheProbabilityOfTheSeries) {
  struct Case {
    double df1, df2, x, tolerance;
  };
  const Case cases[] = {
      // upper tail in y = df2/(df1 x + df2), below the balance point
      {2, 2e5, 3.0, 1e-11},
      // upper tail, above the balance point: the complement
      {2, 2e5, 1.5, 2e-10},
      {1, 4e5, 2.0, 1e-9},
      {3, 3e5, 1.2, 1e-9},
      {2, 2e6, 1.0, 1e-8},
      // lower tail in y = df1 x/(df1 x + df2), complemented
      {4e4, 4, 0.5, 1e-11},
      {4e4, 4, 0.9, 1e-10},
      {4e4, 7, 0.8, 1e-10},
  };
  for (const Case& c : cases) {
    unbounded::Work work;
    const double expected = unbounded::PROBF(c.df1, c.df2, c.x, &work);
    ASSERT_GT(work.longest_series, kSeriesTermBound) << c.df1 << ", " << c.df2 << ", " << c.x;
    EXPECT_NEAR(PROBF(c.df1, c.df2, c.x), expected, c.tolerance)
        << c.df1 << ", " << c.df2 << ", " << c.x;
  }
}

// A series that stops within the bound is the unbounded series, to the bit.
TEST(BoundedProbfTest, ShortSeriesAreSummedAsWritten) {
  const double cases[][3] = {{2, 2e4, 3.0},   {2, 5e3, 1.2}, {4e3, 4, 0.9},  {7, 10.5, 0.6},
                             {1e6, 1e6, 1.0}, {3, 1e4, 1.0}, {1e-3, 50, 3e4}};
  for (const auto& c : cases) {
    unbounded::Work work;
    const double expected = unbounded::PROBF(c[0], c[1], c[2], &work);
    ASSERT_LE(work.longest_series, kSeriesTermBound) << c[0] << ", " << c[1] << ", " << c[2];
    EXPECT_EQ(PROBF(c[0], c[1], c[2]), expected) << c[0] << ", " << c[1] << ", " << c[2];
  }
}

std::string printed(double critical_value) {
  return console::fixed_field(critical_value, 10, 5);
}

struct Comparison {
  unbounded::Work work;
  double unbounded_f;
  double bounded_f;
  // The largest difference, absolute and relative, between PROBF and the series
  // summed to its end at the unbounded search's trial points beyond the series bound.
  double largest_difference = 0.0;
  double largest_relative_difference = 0.0;
};

Comparison compare_with_unbounded(double m, std::int32_t n, double alpha) {
  const double df1 = 2.0 * m + 2.0;
  const double df2 = 2.0 * static_cast<double>(n) + 2.0;
  Comparison c;
  c.unbounded_f = unbounded::F(
      df1, df2, alpha,
      [&](double x, double q) {
        unbounded::Work point;
        unbounded::PROBF(df1, df2, x, &point);
        if (point.longest_series <= kSeriesTermBound) return;
        const double difference = std::fabs(PROBF(df1, df2, x) - q);
        c.largest_difference = std::fmax(c.largest_difference, difference);
        c.largest_relative_difference =
            std::fmax(c.largest_relative_difference, difference / std::fmin(q, 1.0 - q));
      },
      &c.work);
  c.bounded_f = F(df1, df2, alpha);
  return c;
}

double critical_value(double m, std::int32_t n, double alpha, double f) {
  return unbounded::beta_critical_value(m, n, alpha, [f](double, double, double) { return f; });
}

// Requests on both sides of the two bounds that the unbounded method finishes
// in well under a second.  Within both bounds every trial point is that of the
// unbounded method, so F returns the same bits; beyond them the printed critical
// value is the same.
TEST(BoundedFTest, SwitchOverRowsPrintTheValueOfTheUnboundedMethod) {
  struct Case {
    double m;
    std::int32_t n;
    double alpha;
  };
  const Case cases[] = {
      // series of about 1e4 to 4.5e5 terms in the upper tail
      {0, 1000, 0.05},
      {0, 10000, 0.05},
      {-0.5, 20000, 0.05},
      {1, 20000, 1e-4},
      // long series in the lower tail, and with them walks of 100 to 1500 steps
      {2000, 3, 0.9},
      {5000, 3, 0.5},
      {4999, 1, 0.99},
      // walks of 850, 6141, 10654 and 50928 steps
      {3, 2, 1e-12},
      {0, 1, 1e-10},
      {0, 1, 3e-11},
      {0, 1, 1e-12},
  };
  for (const Case& c : cases) {
    const Comparison r = compare_with_unbounded(c.m, c.n, c.alpha);
    const double unbounded_value = critical_value(c.m, c.n, c.alpha, r.unbounded_f);
    const double bounded_value = critical_value(c.m, c.n, c.alpha, r.bounded_f);
    EXPECT_EQ(printed(bounded_value), printed(unbounded_value))
        << c.m << ", " << c.n << ", " << c.alpha;
    if (r.work.longest_series <= kSeriesTermBound && r.work.walk_steps <= kWalkStepBound) {
      EXPECT_EQ(r.bounded_f, r.unbounded_f) << c.m << ", " << c.n << ", " << c.alpha;
    }
  }
}

// The evidence for the switch-over: a grid of requests on both sides of each
// bound, each compared with the unbounded method.  Slow (minutes: the unbounded
// method needs up to 5 s a request here); run with
// --gtest_also_run_disabled_tests --gtest_filter='*SwitchOverGrid*'.
TEST(BoundedFTest, DISABLED_SwitchOverGrid) {
  struct Case {
    double m;
    std::int32_t n;
    double alpha;
  };
  std::vector<Case> cases;
  // series bound, upper tail: n from 3e3 to 3e5
  for (double m : {-0.5, 0.0, 1.0, 4.0}) {
    for (std::int32_t n : {3000, 10000, 30000, 100000, 300000}) {
      for (double alpha : {0.5, 0.05, 1e-4, 1e-8}) cases.push_back({m, n, alpha});
    }
  }
  // series bound, lower tail: m from 2e3 to 1e5, with walks of up to 1e4 steps
  for (double m : {2000.0, 5000.0, 19999.0, 100000.0}) {
    for (std::int32_t n : {1, 3}) {
      for (double alpha : {0.9975, 0.9, 0.5, 0.05}) cases.push_back({m, n, alpha});
    }
  }
  // walk bound: alpha from 1e-6 to 1e-14 with small n
  for (const auto& mn : {std::pair{0.0, 1}, {1.0, 1}, {-0.5, 1}, {3.0, 2}, {10.0, 1}}) {
    for (double alpha : {1e-6, 1e-8, 1e-9, 1e-10, 3e-11, 1e-11, 1e-12, 1e-13, 1e-14}) {
      cases.push_back({mn.first, mn.second, alpha});
    }
  }
  // walk bound near alpha = 1, where the first step is tiny
  for (const auto& mn : {std::pair{0.0, 1}, {5.0, 5}, {100.0, 3}, {0.0, 1000}}) {
    for (double alpha : {1 - 1e-4, 1 - 1e-6, 1 - 1e-8})
      cases.push_back({mn.first, mn.second, alpha});
  }

  int same_bits = 0;
  int same_print = 0;
  double largest_difference = 0.0;
  double largest_relative_difference = 0.0;
  std::printf("%10s %7s %12s %9s %9s %6s %10s %10s %4s %9s %9s %9s\n", "m", "n", "alpha", "series",
              "walk", "evals", "unbounded", "bounded", "bits", "|df|/f", "max|dq|", "max|dq|/q");
  for (const Case& c : cases) {
    const Comparison r = compare_with_unbounded(c.m, c.n, c.alpha);
    const std::string unbounded_print = printed(critical_value(c.m, c.n, c.alpha, r.unbounded_f));
    const std::string bounded_print = printed(critical_value(c.m, c.n, c.alpha, r.bounded_f));
    const bool bits = r.bounded_f == r.unbounded_f;
    same_bits += bits ? 1 : 0;
    same_print += unbounded_print == bounded_print ? 1 : 0;
    largest_difference = std::fmax(largest_difference, r.largest_difference);
    largest_relative_difference =
        std::fmax(largest_relative_difference, r.largest_relative_difference);
    std::printf(
        "%10g %7d %12.10g %9lld %9lld %6lld %s %s %4s %9.2e %9.2e %9.2e\n", c.m, c.n, c.alpha,
        static_cast<long long>(r.work.longest_series), static_cast<long long>(r.work.walk_steps),
        static_cast<long long>(r.work.evaluations), unbounded_print.c_str(), bounded_print.c_str(),
        bits ? "same" : "diff", std::fabs(r.bounded_f - r.unbounded_f) / r.unbounded_f,
        r.largest_difference, r.largest_relative_difference);
    EXPECT_EQ(bounded_print, unbounded_print) << c.m << ", " << c.n << ", " << c.alpha;
  }
  std::printf(
      "%zu requests: printed value the same in %d, F to the bit in %d; largest "
      "difference of PROBF from the unbounded series beyond the bound %.3g "
      "(relative %.3g)\n",
      cases.size(), same_print, same_bits, largest_difference, largest_relative_difference);
}

}  // namespace
}  // namespace gcrcrit::probability
