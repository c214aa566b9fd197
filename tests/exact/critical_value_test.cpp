// Certified critical values, validation of classic results, and declining.

#include <arb.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "classic/runtime/line_writer.h"
#include "engine_questions.h"
#include "exact/ball.h"
#include "exact/exact.h"

namespace gcrcrit::exact {
namespace {

std::string five_decimals(double value) {
  return console::fixed_field(value, 12, 5);
}

struct ReferenceCase {
  Parameters parameters;
  double alpha;
  double value;      // the exact critical value, to the digits given
  double tolerance;  // half a unit in the last digit given
};

// Exact critical values of the largest root, computed independently.
const ReferenceCase kReferences[] = {
    {{2, 0.0, 5.0}, 0.05, 0.564642202, 5e-10},  {{3, 1.0, 10.0}, 0.05, 0.537288, 5e-7},
    {{5, 0.0, 20.0}, 0.05, 0.407226, 5e-7},     {{10, 5.0, 100.0}, 0.05, 0.256175, 5e-7},
    {{2, 10.0, 1.0}, 0.05, 0.982171593, 5e-10}, {{30, 0.0, 1.0}, 0.05, 0.998776687, 5e-10},
    {{3, 1.0, 10.0}, 0.01, 0.616408, 5e-7},
};

std::string label(const Parameters& p, double alpha) {
  return "s " + std::to_string(p.s) + " m " + std::to_string(p.m) + " n " + std::to_string(p.n) +
         " alpha " + std::to_string(alpha);
}

TEST(ExactCriticalValue, MatchesTheReferenceValues) {
  for (const auto& c : kReferences) {
    const auto value = critical_value(c.parameters, c.alpha);
    ASSERT_TRUE(value) << label(c.parameters, c.alpha);
    EXPECT_NEAR(*value, c.value, c.tolerance) << label(c.parameters, c.alpha);
    const auto rounded = rounded_critical_value(c.parameters, c.alpha);
    ASSERT_TRUE(rounded) << label(c.parameters, c.alpha);
    EXPECT_EQ(five_decimals(*rounded), five_decimals(c.value)) << label(c.parameters, c.alpha);
  }
}

// The double returned is the one nearest the root, so its neighbours lie on
// either side of it.
TEST(ExactCriticalValue, IsBracketedByItsNeighbouringDoubles) {
  for (const auto& c : kReferences) {
    const auto value = critical_value(c.parameters, c.alpha);
    ASSERT_TRUE(value);
    const double below = std::nextafter(*value, 0.0);
    const double above = std::nextafter(*value, 1.0);
    EXPECT_EQ(compare_with_level(c.parameters, below, c.alpha), Comparison::kBelow)
        << label(c.parameters, c.alpha);
    EXPECT_EQ(compare_with_level(c.parameters, above, c.alpha), Comparison::kAbove)
        << label(c.parameters, c.alpha);
  }
}

// The nearest double to the exact value of x, computed in the ball arithmetic.
double nearest_double(const Ball& x) {
  EXPECT_GE(arb_rel_accuracy_bits(x), 80);
  return arf_get_d(arb_midref(x.get()), ARF_RND_NEAR);
}

// One root with m = n = 0 is uniform, so the critical value is 1 - alpha; with
// m = 0, n = 1 it is 1 - sqrt(alpha).  The result must be the nearest double
// to these exact values, not merely close.
TEST(ExactCriticalValue, IsTheCorrectlyRoundedDoubleOfClosedForms) {
  for (double alpha : {0.05, 0.01, 0.123455, 0.3, 0.999}) {
    Ball exact, one;
    arb_one(one);
    arb_set_d(exact, alpha);
    arb_sub(exact, one, exact, 256);
    EXPECT_EQ(critical_value({1, 0.0, 0.0}, alpha), nearest_double(exact)) << alpha;
    arb_set_d(exact, alpha);
    arb_sqrt(exact, exact, 256);
    arb_sub(exact, one, exact, 256);
    EXPECT_EQ(critical_value({1, 0.0, 1.0}, alpha), nearest_double(exact)) << alpha;
  }
  // A root that is itself a double.
  EXPECT_EQ(critical_value({1, 0.0, 0.0}, 0.25), 0.75);
}

// For two roots with m = 0, n = 1, P(x) = 5x^3 - 5x^4 + x^5, exact in the ball
// arithmetic at the midpoints around a double.  The quantile must be the
// double nearest the root of the level itself: P below the level at the
// midpoint under it, above at the one over it.  The levels are those where a
// level rounded to a double would move the answer to a neighbour: critical
// levels 1 - alpha between 0.5 and 0.9 (alpha has bits below the ulp of
// 1 - alpha), levels p below 1/2 (which 1 - (1 - p) in doubles would round),
// and levels p from 1/2 on, taken as the critical level of 1 - p.
TEST(ExactQuantile, TakesItsLevelExactly) {
  struct Case {
    double probability;
    Tail tail;
  };
  const Case cases[] = {
      {0.30649, Tail::kUpper}, {0.32298, Tail::kUpper}, {0.29485, Tail::kLower},
      {0.29873, Tail::kLower}, {0.55, Tail::kLower},    {0.7, Tail::kLower},
  };
  constexpr slong kPrecision = 512;
  // P at the midpoint between x and its neighbour towards `towards`.
  const auto cdf_between = [](Ball& cdf, double x, double towards) {
    Ball point, neighbour, term;
    arb_set_d(point, x);
    arb_set_d(neighbour, std::nextafter(x, towards));
    arb_add(point, point, neighbour, ARF_PREC_EXACT);
    arb_mul_2exp_si(point, point, -1);
    // ((x - 5) x + 5) x^3
    arb_sub_si(term, point, 5, kPrecision);
    arb_mul(term, term, point, kPrecision);
    arb_add_si(term, term, 5, kPrecision);
    arb_pow_ui(cdf, point, 3, kPrecision);
    arb_mul(cdf, cdf, term, kPrecision);
  };
  for (const auto& c : cases) {
    const auto quantile_found = quantile({2, 0.0, 1.0}, c.probability, c.tail);
    ASSERT_TRUE(quantile_found) << c.probability;
    Ball level, one, below, above;
    arb_set_d(level, c.probability);
    if (c.tail == Tail::kUpper) {
      arb_one(one);
      arb_sub(level, one, level, ARF_PREC_EXACT);
    }
    cdf_between(below, quantile_found->value, 0.0);
    cdf_between(above, quantile_found->value, 1.0);
    EXPECT_TRUE(arb_lt(below, level)) << c.probability;
    EXPECT_TRUE(arb_gt(above, level)) << c.probability;
  }
}

// The rounding cell is proven, so a root a hair's breadth from a cell end still
// shows the right fifth decimal.
TEST(ExactCriticalValue, ShowsTheRightDigitNextToARoundingBoundary) {
  // Uniform: the root is the exact 1 - alpha, within 1e-17 of the cell end
  // 0.876545 for alpha = 0.123455.  Which side it lies on is decided exactly.
  {
    const double alpha = 0.123455;
    Ball root, one, cell_end;
    arb_one(one);
    arb_set_d(root, alpha);
    arb_sub(root, one, root, ARF_PREC_EXACT);
    arb_set_si(cell_end, 876545);
    arb_div_si(cell_end, cell_end, 1000000, 256);
    ASSERT_FALSE(arb_overlaps(root, cell_end));
    const char* expected = arb_gt(root, cell_end) ? "     0.87655" : "     0.87654";
    const auto rounded = rounded_critical_value({1, 0.0, 0.0}, alpha);
    ASSERT_TRUE(rounded);
    EXPECT_EQ(five_decimals(*rounded), expected);
  }
  // Three roots: alpha is chosen so that the root lies 1e-9 above or below the
  // cell end 0.537285 (the critical value for alpha = 0.05 is 0.5372883).
  const Parameters parameters{3, 1.0, 10.0};
  struct Side {
    double offset;
    const char* expected;
  };
  for (const Side side : {Side{1e-9, "     0.53729"}, Side{-1e-9, "     0.53728"}}) {
    const double target = 0.537285 + side.offset;
    const auto probability = distribution(parameters, target);
    ASSERT_TRUE(probability);
    const double alpha = 1.0 - probability->midpoint;
    // The root of P = 1 - alpha differs from the target by the rounding of
    // alpha only, some 1e-16.
    const auto value = critical_value(parameters, alpha);
    ASSERT_TRUE(value);
    EXPECT_NEAR(*value, target, 1e-14);
    const auto rounded = rounded_critical_value(parameters, alpha);
    ASSERT_TRUE(rounded) << side.offset;
    EXPECT_EQ(five_decimals(*rounded), side.expected) << side.offset;
  }
}

TEST(ExactCriticalValue, RoundsToOtherNumbersOfDecimals) {
  const Parameters parameters{2, 0.0, 5.0};  // 0.564642202
  EXPECT_EQ(rounded_critical_value(parameters, 0.05, 0), 1.0);
  EXPECT_EQ(rounded_critical_value(parameters, 0.05, 2), 0.56);
  EXPECT_EQ(rounded_critical_value(parameters, 0.05, 7), 0.5646422);
  EXPECT_FALSE(rounded_critical_value(parameters, 0.05, 10));
  EXPECT_FALSE(rounded_critical_value(parameters, 0.05, -1));
}

// Significant digits of the uniform (one root, m = n = 0), whose quantile of
// p is p and whose critical value is 1 - alpha exactly, the level taken as
// the decimal written: a value just below a power of ten takes one decimal
// more; one that rounds up to the power is its first value; a value on the
// end of a cell cannot be proven (declined, null expected) but is, one digit
// further, the middle of one; a value that rounds to 1; the most digits.
TEST(ExactSignificantValue, RoundsTheClosedFormsInTheirDecades) {
  struct Case {
    const char* level;
    Tail tail;
    int digits;
    const char* expected;
  };
  const Case cases[] = {
      {"0.9000001", Tail::kUpper, 6, "0.0999999"},
      {"0.9000001", Tail::kUpper, 3, "0.100"},
      {"0.9000005", Tail::kUpper, 5, nullptr},
      {"0.9000005", Tail::kUpper, 6, "0.0999995"},
      {"0.0000004", Tail::kUpper, 6, "1.00000"},
      {"0.999999999", Tail::kUpper, 4, "1.000e-09"},
      {"0.05", Tail::kUpper, 15, "0.950000000000000"},
      {"0.0999999", Tail::kLower, 6, "0.0999999"},
      {"0.123456789", Tail::kLower, 1, "0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level + std::string(" to ") + std::to_string(c.digits));
    Ball level, root;
    arb_set_str(level, c.level, 1024);
    const auto result = significant_quantile({1, 0.0, 0.0}, level, c.tail, c.digits);
    if (!c.expected) {
      EXPECT_FALSE(result);
      continue;
    }
    ASSERT_TRUE(result);
    char text[32];
    std::snprintf(text, sizeof text, "%#.*g", c.digits, result->value);
    EXPECT_STREQ(text, c.expected);
    // The cell holds the root and is one unit of the last digit wide (or of
    // the decade below for a power of ten, whose cell may straddle it), its
    // ends rounded outwards to doubles.
    if (c.tail == Tail::kUpper) {
      arb_sub_ui(root, level, 1, 1024);
      arb_neg(root, root);
    } else {
      arb_set(root, level);
    }
    const double value = arf_get_d(arb_midref(root.get()), ARF_RND_NEAR);
    EXPECT_LE(result->lower, value);
    EXPECT_GE(result->upper, value);
    const double unit = std::pow(10.0, std::floor(std::log10(result->value)) - c.digits + 1);
    const double width = result->upper - result->lower;
    const double slack = 0x1p-50 * result->upper;
    std::snprintf(text, sizeof text, "%.*e", c.digits - 1, result->value);
    const bool power_of_ten =
        std::string(text).find_first_not_of("0", 2) == std::string(text).find('e');
    EXPECT_TRUE(std::fabs(width - unit) <= slack ||
                (power_of_ten && std::fabs(width - unit / 10.0) <= slack))
        << width;
  }
}

// Many digits: the search that chooses the cell needs about as many bits of
// P as the digits ask for.  These roots lie within a few ulps of the end of
// their 15-digit cell (0.16839598917181425, the end ...8145), where a search
// to the five decimals' accuracy stops cells away.  The digits agree with
// the double nearest the root, proven by another route (its midpoints).
TEST(ExactSignificantValue, FindsTheCellOfFifteenDigits) {
  struct Case {
    Parameters parameters;
    double alpha;
  };
  const Case cases[] = {{{5, 5.0, 100.0}, 0.1}, {{5, 1.0, 20.0}, 0.05}};
  for (const auto& c : cases) {
    SCOPED_TRACE(label(c.parameters, c.alpha));
    const auto nearest = critical_value(c.parameters, c.alpha);
    ASSERT_TRUE(nearest);
    Ball alpha;
    arb_set_d(alpha, c.alpha);
    for (int digits : {12, 14, 15}) {
      const auto result = significant_quantile(c.parameters, alpha, Tail::kUpper, digits);
      ASSERT_TRUE(result) << digits;
      char expected[32], text[32];
      std::snprintf(expected, sizeof expected, "%.*g", digits, *nearest);
      std::snprintf(text, sizeof text, "%.*g", digits, result->value);
      EXPECT_STREQ(text, expected) << digits;
    }
  }
}

// Where the root lies so close to 1 (or the level so far in the tail) that the
// answer is an end of the unit interval.
TEST(ExactCriticalValue, HandlesRootsAtTheEndsOfTheRange) {
  // Shape parameters near -1 put almost all mass next to 1: the root is 1 - 1e-1000
  // or so, and the nearest double is 1.
  EXPECT_EQ(critical_value({3, -0.999, -0.999}, 0.05), 1.0);
  EXPECT_EQ(rounded_critical_value({3, -0.999, -0.999}, 0.05), 1.0);
  // A huge n puts the root near 0: 5.37e-7, which shows as 0.00000.
  const auto small = critical_value({2, 0.0, 1.0e7}, 0.05);
  ASSERT_TRUE(small);
  EXPECT_NEAR(*small, 5.3701704e-7, 1e-13);
  EXPECT_EQ(rounded_critical_value({2, 0.0, 1.0e7}, 0.05), 0.0);
}

struct ValidationCase {
  Parameters parameters;
  double alpha;
  double classic_value;
  Validation expected;
};

TEST(ExactValidation, AcceptsRightClassicValuesAndRejectsWrongOnes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ValidationCase cases[] = {
      // The classic result for the worked request; the exact value is 0.8942674.
      {{2, 0.0, 1.0}, 0.05, 0.894287109375, Validation::kValid},
      // Within 0.001 on either side.
      {{2, 0.0, 1.0}, 0.05, 0.8942674 + 0.00099, Validation::kValid},
      {{2, 0.0, 1.0}, 0.05, 0.8942674 - 0.00099, Validation::kValid},
      // Just beyond 0.001.
      {{2, 0.0, 1.0}, 0.05, 0.8942674 + 0.00101, Validation::kInvalid},
      {{2, 0.0, 1.0}, 0.05, 0.8942674 - 0.00101, Validation::kInvalid},
      // Even s with m much larger than n: the classic search returns 1/4096.
      {{2, 10.0, 1.0}, 0.05, 0.000244140625, Validation::kInvalid},
      {{30, 0.0, 1.0}, 0.05, 0.000244140625, Validation::kInvalid},
      // Cancelling series for s of 15 and more.
      {{20, 10.0, 2.0}, 0.05, 0.35254, Validation::kInvalid},
      // The no-result value and values that are not numbers.
      {{40, 0.0, 1.0}, 0.05, -1.2999999523162842, Validation::kInvalid},
      {{2, 0.0, 1.0}, 0.05, nan, Validation::kInvalid},
      {{2, 0.0, 1.0}, 0.05, std::numeric_limits<double>::infinity(), Validation::kInvalid},
      // Outside the engine's domain: no verdict.
      {{151, 0.0, 1.0}, 0.05, 0.9, Validation::kUndecided},
      {{2, 0.0, 1.0}, 0.0, 0.9, Validation::kUndecided},
      {{2, 0.0, 1.0}, 1.0, 0.9, Validation::kUndecided},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validate_test(c.parameters, c.alpha, c.classic_value), c.expected)
        << label(c.parameters, c.alpha) << " x* " << c.classic_value;
  }
}

TEST(ExactComparison, DecidesPointsOutsideTheUnitIntervalWithoutComputing) {
  const Parameters parameters{2, 0.0, 1.0};
  EXPECT_EQ(compare_with_level(parameters, -0.5, 0.05), Comparison::kBelow);
  EXPECT_EQ(compare_with_level(parameters, 1.5, 0.05), Comparison::kAbove);
  // The level is 1 - alpha formed exactly: alpha = 2^-60 is not lost.
  EXPECT_EQ(compare_with_level(parameters, 1.0 - 0x1p-30, 0x1p-60), Comparison::kBelow);
  EXPECT_EQ(compare_with_level(parameters, 0.5, std::nan("")), Comparison::kUndecided);
}

// Requests the engine cannot handle end with no value, and without work: the
// domain checks (accepts, takes_level) refuse them before any evaluation.
TEST(ExactCriticalValue, DeclinesOutsideItsDomainBeforeComputing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Parameters parameters;
    double alpha;
  };
  const Case cases[] = {
      {{151, 0.0, 1.0}, 0.05}, {{1000, 0.0, 1.0}, 0.05},
      {{2, 1e300, 1.0}, 0.05}, {{2, 0.0, 2.0 * kMaximumShape}, 0.05},
      {{2, 0.0, 1.0}, 0.0},    {{2, 0.0, 1.0}, 1.0},
      {{2, 0.0, 1.0}, nan},    {{2, 0.0, 1.0}, -0.05},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(accepts(c.parameters) && takes_level(c.alpha)) << label(c.parameters, c.alpha);
    EXPECT_FALSE(critical_value(c.parameters, c.alpha)) << label(c.parameters, c.alpha);
    EXPECT_FALSE(rounded_critical_value(c.parameters, c.alpha)) << label(c.parameters, c.alpha);
  }
}

}  // namespace
}  // namespace gcrcrit::exact
