#include "classic/gcr/gcrinv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "classic/gcr/coefficients.h"
#include "classic/gcr/search.h"
#include "classic/runtime/line_writer.h"
#include "classic/runtime/run_end.h"

namespace gcrcrit::gcr {
namespace {

struct TrialPoint {
  double x;
  double d;  // (p - 1) + alpha
};

struct Trace {
  double result;
  std::vector<TrialPoint> points;
};

Trace traced_search(std::int32_t s, double m, std::int32_t n, double alpha) {
  Trace trace{0.0, {}};
  trace.result = search::find_critical_value(s, m, n, alpha, [&](double x, double p) {
    trace.points.push_back({x, (p - 1.0) + alpha});
  });
  return trace;
}

std::vector<double> trial_points(const Trace& trace) {
  std::vector<double> xs;
  for (const auto& point : trace.points) xs.push_back(point.x);
  return xs;
}

TEST(Gcrinv, HalvingSearchVisitsTheBracketMidpoints) {
  const Trace trace = traced_search(2, 0.0, 1, 0.05);
  const std::vector<double> expected = {
      0.0,        0.5,          1.0,        0.75,          1.0,        0.875,         1.0,
      0.9375,     0.90625,      0.890625,   0.90625,       0.8984375,  0.89453125,    0.892578125,
      0.89453125, 0.8935546875, 0.89453125, 0.89404296875, 0.89453125, 0.894287109375};
  EXPECT_EQ(trial_points(trace), expected);
  EXPECT_EQ(trace.result, 0.894287109375);
  EXPECT_NEAR(trace.points.back().d, 3.07e-5, 0.01e-5);
}

TEST(Gcrinv, MinimumStepEndsAtAnOvershootAboveAPointBelow) {
  const Trace trace = traced_search(2, 0.0, 1, 0.0685);
  ASSERT_EQ(trace.points.size(), 24u);
  EXPECT_EQ(trace.result, 0.875);
  const TrialPoint& below = trace.points[22];
  EXPECT_EQ(below.x, 0.875 - 1.0 / 4096.0);
  EXPECT_LT(below.d, -search::kTolerance);
  EXPECT_EQ(trace.points[23].x, 0.875);
  EXPECT_NEAR(trace.points[23].d, 1.41e-4, 0.01e-4);
}

// How the last evaluation stands against the target.
enum class Last { kNone, kWithinTolerance, kAbove, kBelow, kNotANumber };

void PrintTo(Last last, std::ostream* out) {
  static constexpr const char* kNames[] = {"no evaluation", "within tolerance", "above target",
                                           "below target", "not a number"};
  *out << kNames[static_cast<int>(last)];
}

Last classify(const Trace& trace) {
  if (trace.points.empty()) return Last::kNone;
  const double d = trace.points.back().d;
  if (std::isnan(d)) return Last::kNotANumber;
  if (std::fabs(d) <= search::kTolerance) return Last::kWithinTolerance;
  return d > 0.0 ? Last::kAbove : Last::kBelow;
}

struct SearchCase {
  std::int32_t s;
  double m;
  std::int32_t n;
  double alpha;
  double expected;  // exact
  std::size_t evaluations;
  Last last;
};

TEST(Gcrinv, CriticalValuesAndEvaluationCounts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const SearchCase cases[] = {
      // the tolerance rule
      {2, 0.0, 1, 0.05, 0.894287109375, 20, Last::kWithinTolerance},
      {2, 0.0, 1, 0.0684, 0.875, 6, Last::kWithinTolerance},
      // (p - 1) + alpha = 4.45e-5 at 0.875, just outside the tolerance: the search
      // goes on down to the minimum step and comes back
      {2, 0.0, 1, 0.06840387809, 0.875, 24, Last::kAbove},
      // the minimum-step rule
      {2, 0.0, 1, 0.0685, 0.875, 24, Last::kAbove},
      {2, 0.0, 5, 0.05, 0.564697265625, 16, Last::kAbove},
      // odd s: every point inside the interval takes one beta probability
      {3, 1.0, 1, 0.05, 0.955810546875, 20, Last::kAbove},
      {3, 0.0, 1, 0.05, 0.937744140625, 17, Last::kWithinTolerance},
      // alpha within the tolerance of 1: 0 at the first point
      {2, 0.0, 1, 1.0, 0.0, 1, Last::kWithinTolerance},
      {3, 1.0, 2, 1.0, 0.0, 1, Last::kWithinTolerance},
      {4, 1.0, 2, 1.0 + 0.00004, 0.0, 1, Last::kWithinTolerance},
      {2, 0.0, 1, 1.0 - 0.00004, 0.0, 1, Last::kWithinTolerance},
      // every point below 1 lies below the target
      {2, 0.0, 1, 0.00003, 1.0, 3, Last::kWithinTolerance},
      {2, 0.0, 0, 0.0001, 1.0, 25, Last::kAbove},  // 1 overshoots too: the longest search
      // no probability to compare with
      {2, 0.0, 1, nan, 0.0, 1, Last::kNotANumber},
      // odd s with m + 1 below the beta parameters' range: -1e35 at every point
      // inside the interval, so only 1 lies above the target
      {3, -0.6, 1, 0.05, 1.0, 25, Last::kAbove},
      // the coefficients overflow: no evaluation at all; one root fewer searches
      // (34 terms, confirmed in high-precision arithmetic)
      {36, 0.0, 1000, 0.05, kNoResult, 0, Last::kNone},
      {35, 0.0, 1000, 0.05, 0.0703125, 19, Last::kAbove},
      // confined to the unit interval: alpha above 1 + tolerance, below -tolerance
      {2, 0.0, 1, 1.5, 0.0, 1, Last::kAbove},
      {3, 1.0, 2, 1.5, 0.0, 1, Last::kAbove},
      {2, 0.0, 1, -0.5, 1.0, 3, Last::kBelow},
      {3, 1.0, 2, -0.5, 1.0, 3, Last::kBelow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "s=" << c.s << " m=" << c.m << " n=" << c.n << " alpha=" << c.alpha);
    const Trace trace = traced_search(c.s, c.m, c.n, c.alpha);
    EXPECT_EQ(trace.result, c.expected);
    EXPECT_EQ(trace.points.size(), c.evaluations);
    EXPECT_EQ(classify(trace), c.last);
    for (const auto& point : trace.points) {
      EXPECT_GE(point.x, 0.0);
      EXPECT_LE(point.x, 1.0);
    }
    EXPECT_EQ(GCRINV(c.s, c.m, c.n, c.alpha), c.expected);
  }
}

TEST(Gcrinv, SingleRootUsesTheFQuantileAndLeavesTheTable) {
  struct Case {
    double m;
    std::int32_t n;
    double alpha;
    double expected;  // upper alpha point of the beta distribution (m + 1, n + 1)
  };
  // F's probabilities carry DLOGG's offsets of a few 1e-7; the critical values
  // come within 6e-8.
  const double tolerance = 1e-7;
  const Case cases[] = {
      {0.0, 1, 0.05, 0.776393202250021},  // 1 - sqrt(0.05)
      {1.0, 2, 0.05, 0.751395374269819},
  };
  COEFGN(4, 1.0, 2);
  const std::vector<double> table = {coefficient(1), coefficient(2), coefficient(3)};
  for (const auto& c : cases) {
    EXPECT_NEAR(GCRINV(1, c.m, c.n, c.alpha), c.expected, tolerance) << c.m << " " << c.n;
  }
  EXPECT_EQ((std::vector<double>{coefficient(1), coefficient(2), coefficient(3)}), table);
}

TEST(Gcrinv, SBelowOneWritesItsLineAndStops) {
  COEFGN(3, 1.0, 2);
  const double first = coefficient(1);
  for (std::int32_t s : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    std::ostringstream out;
    const console::OutputRedirect redirect(out);
    try {
      GCRINV(s, 0.0, 1, 0.05);
      ADD_FAILURE() << "returned for s=" << s;
    } catch (const run::Ended& ended) {
      EXPECT_EQ(ended.outcome().status, 0);
      EXPECT_EQ(ended.outcome().diagnostic, "");
    }
    EXPECT_EQ(out.str(), " GCR not defined for s < 1. Stopping." + std::string(console::kLineEnd));
  }
  EXPECT_EQ(coefficient(1), first);
}

}  // namespace
}  // namespace gcrcrit::gcr
