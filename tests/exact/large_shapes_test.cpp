// The exact engine at huge shape parameters: n up to 2^31 - 1, m up to 1e12.
//
// References: for two roots the distribution has closed forms, from integrating
// the ordered density directly,
//   m = 0:  P(x) = 1 - (2n + 3) x (1-x)^(n+1) - (1-x)^(2n+3),
//   n = 0:  P(x) = x^(2m+3),
// which hold for real shapes and check both bases of the Pfaffian (below and
// above x = 1/2) and every method of the incomplete beta integrals.

#include <arb.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "classic/runtime/line_writer.h"
#include "engine_questions.h"
#include "exact/ball.h"
#include "exact/distribution.h"
#include "exact/exact.h"

namespace gcrcrit::exact {
namespace {

constexpr slong kPrec = 256;

// 1 - (2n + 3) x (1-x)^(n+1) - (1-x)^(2n+3)
void two_roots_m_zero(Ball& p, const Ball& x, double n, slong prec) {
  Ball one, y, power, term, shape;
  arb_one(one);
  arb_sub(y, one, x, prec);
  arb_set_d(shape, n);
  arb_add_si(term, shape, 1, prec);
  arb_pow(power, y, term, prec);
  arb_mul(term, power, x, prec);
  arb_mul_2exp_si(shape, shape, 1);
  arb_add_si(shape, shape, 3, prec);
  arb_mul(term, term, shape, prec);
  arb_pow(power, y, shape, prec);
  arb_sub(p, one, term, prec);
  arb_sub(p, p, power, prec);
}

// x^(2m + 3)
void two_roots_n_zero(Ball& p, const Ball& x, double m, slong prec) {
  Ball exponent;
  arb_set_d(exponent, m);
  arb_mul_2exp_si(exponent, exponent, 1);
  arb_add_si(exponent, exponent, 3, prec);
  arb_pow(p, x, exponent, prec);
}

struct ClosedFormCase {
  double shape;  // n for m = 0, m for n = 0
  double x;
};

TEST(LargeShapes, TwoRootsFollowTheClosedForms) {
  // m = 0: the bulk at n x of a few units; points below and far above it.
  const ClosedFormCase m_zero[] = {
      {1.0e8, 5.37e-8},        {1.0e8, 1.0e-9},
      {1.0e8, 1.0e-6},         {1.0e8, 0.6},
      {2147483647.0, 2.5e-9},  {2147483647.0, 5.0e-6},
      {2147483647.0, 2.0e-10}, {1.0e5 + 0.25, 3.0e-5},
  };
  for (const auto& c : m_zero) {
    LargestRootDistribution distribution(2, 0.0, c.shape);
    Ball x, probability, reference;
    arb_set_d(x, c.x);
    ASSERT_TRUE(distribution.evaluate(probability, x, kPrec, 1.0e12));
    two_roots_m_zero(reference, x, c.shape, 2 * kPrec);
    EXPECT_TRUE(arb_overlaps(probability, reference)) << "n " << c.shape << " x " << c.x;
    EXPECT_GE(arb_rel_accuracy_bits(probability), 150) << "n " << c.shape << " x " << c.x;
  }
  // n = 0: the bulk at m (1 - x) of a few units.
  const ClosedFormCase n_zero[] = {
      {1.0e9, 1.0 - 2.5e-11},  {1.0e9, 1.0 - 1.0e-9},  {1.0e9, 0.4},
      {1.0e12, 1.0 - 3.0e-14}, {1.0e5 - 0.5, 0.99999},
  };
  for (const auto& c : n_zero) {
    LargestRootDistribution distribution(2, c.shape, 0.0);
    Ball x, probability, reference;
    arb_set_d(x, c.x);
    ASSERT_TRUE(distribution.evaluate(probability, x, kPrec, 1.0e12));
    two_roots_n_zero(reference, x, c.shape, 2 * kPrec);
    EXPECT_TRUE(arb_overlaps(probability, reference)) << "m " << c.shape << " x " << c.x;
    // Far below the bulk (x = 0.4) P is about 1e-800000000: only absolute
    // accuracy counts there.
    if (c.x > 0.5) {
      EXPECT_GE(arb_rel_accuracy_bits(probability), 150) << "m " << c.shape << " x " << c.x;
    }
  }
}

// The double nearest to the root of a closed form P(x) = 1 - alpha, by bisection
// in the ordering of the doubles of [0, 1] with the midpoints between
// neighbours judged at `prec` bits (enough to tell 1 - alpha from 1): an
// independent reference for the proven double of the engine.
double nearest_root(void (*form)(Ball&, const Ball&, double, slong), double shape, double alpha,
                    slong prec = kPrec) {
  Ball level, tail;
  arb_one(level);
  arb_set_d(tail, alpha);
  arb_sub(level, level, tail, prec);
  // P at the midpoint between the double of ordinal o and the next one is above
  // the level from some ordinal on: the answer.
  const auto above = [&](std::int64_t ordinal) {
    Ball midpoint, next, probability;
    arb_set_d(midpoint, std::bit_cast<double>(ordinal));
    arb_set_d(next, std::bit_cast<double>(ordinal + 1));
    arb_add(midpoint, midpoint, next, prec);
    arb_mul_2exp_si(midpoint, midpoint, -1);
    form(probability, midpoint, shape, prec);
    EXPECT_FALSE(arb_overlaps(probability, level));
    return arb_gt(probability, level);
  };
  std::int64_t below = 0, at_or_above = std::bit_cast<std::int64_t>(1.0);
  while (at_or_above - below > 1) {
    const std::int64_t middle = below + (at_or_above - below) / 2;
    (above(middle) ? at_or_above : below) = middle;
  }
  return std::bit_cast<double>(at_or_above);
}

TEST(LargeShapes, CriticalValuesAreTheNearestDoublesOfTheClosedForms) {
  struct Case {
    Parameters parameters;
    double shape;
    void (*form)(Ball&, const Ball&, double, slong);
  };
  const Case cases[] = {
      {{2, 0.0, 1.0e8}, 1.0e8, two_roots_m_zero},
      {{2, 0.0, 2147483647.0}, 2147483647.0, two_roots_m_zero},
      {{2, 1.0e9, 0.0}, 1.0e9, two_roots_n_zero},
  };
  for (const auto& c : cases) {
    const double reference = nearest_root(c.form, c.shape, 0.05);
    EXPECT_EQ(critical_value(c.parameters, 0.05), reference) << "shape " << c.shape;
  }
}

// Levels next to 1: 1 - P is about alpha there, which the search and the proofs
// must resolve.
TEST(LargeShapes, ResolveTinyLevels) {
  for (double n : {1.0e5, 2147483647.0}) {
    const double root = nearest_root(two_roots_m_zero, n, 1e-300, 2048);
    const auto rounded = rounded_critical_value({2, 0.0, n}, 1e-300);
    ASSERT_TRUE(rounded) << n;
    EXPECT_EQ(console::fixed_field(*rounded, 12, 5), console::fixed_field(root, 12, 5)) << n;
  }
  const double root = nearest_root(two_roots_m_zero, 1.0e5, 1e-30, 512);
  EXPECT_EQ(critical_value({2, 0.0, 1.0e5}, 1e-30), root);
}

// The requests of the dialog with huge shapes: the classic value (what the
// classic search prints) is kept where the test it defines is proven, and the
// proven five decimals stand ready otherwise; ten significant digits of the
// exact value, in its decade, are proven too.
TEST(LargeShapes, ValidatesClassicValuesAndRoundsTheExactOnes) {
  struct Case {
    Parameters parameters;
    double classic;
    Validation verdict;
    const char* rounded;
    double exact;  // the exact critical value, to the digits given
  };
  const Case cases[] = {
      // 1/4096 from the classic search is within 0.001 of a root near 0, but
      // the size of its test is far below alpha.
      {{2, 0.0, 1.0e8}, 0.000244140625, Validation::kInvalid, "     0.00000", 5.3701724571e-8},
      {{2, 0.0, 2147483647.0},
       0.000244140625,
       Validation::kInvalid,
       "     0.00000",
       2.5006815204e-9},
      {{10, 2.0, 1.0e6}, 0.000244140625, Validation::kInvalid, "     0.00003", 2.6470236104e-5},
      // The exact value to ten digits defines a test of size alpha.
      {{2, 0.0, 2147483647.0},
       2.5006815204e-9,
       Validation::kValid,
       "     0.00000",
       2.5006815204e-9},
      {{3, 1.0e5, 10.0}, 0.99995659787, Validation::kValid, "     0.99996", 0.99995659787},
      // The classic search ends at 1, where the size is 0.
      {{5, 0.0, 1.0e7}, 1.0, Validation::kInvalid, "     0.00000", 1.1977133353e-6},
      {{3, 1.0e5, 10.0}, 1.0, Validation::kInvalid, "     0.99996", 0.99995659787},
  };
  Ball alpha;
  arb_set_d(alpha, 0.05);
  const auto ten_digits = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return std::string(text);
  };
  for (const auto& c : cases) {
    const std::string label = "s " + std::to_string(c.parameters.s) + " m " +
                              std::to_string(c.parameters.m) + " n " +
                              std::to_string(c.parameters.n);
    EXPECT_EQ(validate_test(c.parameters, 0.05, c.classic), c.verdict) << label;
    const auto rounded = rounded_critical_value(c.parameters, 0.05);
    ASSERT_TRUE(rounded) << label;
    EXPECT_EQ(console::fixed_field(*rounded, 12, 5), c.rounded) << label;
    const auto exact = critical_value(c.parameters, 0.05);
    ASSERT_TRUE(exact) << label;
    EXPECT_NEAR(*exact, c.exact, 1e-10 * c.exact) << label;
    // Ten significant digits of the reference, whatever its decade.
    const auto significant = significant_quantile(c.parameters, alpha, Tail::kUpper, 10);
    ASSERT_TRUE(significant) << label;
    EXPECT_EQ(ten_digits(significant->value), ten_digits(c.exact)) << label;
  }
}

// s = 150 with both shapes huge, where the nearest double of the critical
// value takes more than the work budget: six significant digits need only
// their rounding cell, which lies within the cell of the five decimals.
TEST(LargeShapes, SixSignificantDigitsWhereTheDoubleIsOutOfReach) {
  const Parameters parameters{150, 5000.0, 1.0e9};
  Ball alpha;
  arb_set_d(alpha, 0.05);
  const auto six = significant_quantile(parameters, alpha, Tail::kUpper, 6);
  ASSERT_TRUE(six);
  EXPECT_GT(six->upper - six->lower, 0.9e-11);
  EXPECT_LT(six->upper - six->lower, 1.1e-11);
  const auto rounded = rounded_critical_value(parameters, 0.05);
  ASSERT_TRUE(rounded);
  EXPECT_LE(std::fabs(six->value - *rounded), 0.5e-5);
}

// For m -> infinity, m (1 - largest root) tends to the smallest root of a
// Laguerre ensemble, with corrections of the order (n + s) / m: a sanity check
// of two shapes that take different methods (series near 1 at m = 1e5, the
// same series far closer to 1 at m = 1e9).
TEST(LargeShapes, ScaleLikeTheLaguerreLimit) {
  const auto moderate = critical_value({3, 1.0e5, 10.0}, 0.05);
  const auto huge = critical_value({3, 1.0e9, 10.0}, 0.05);
  ASSERT_TRUE(moderate && huge);
  const double scaled_moderate = 1.0e5 * (1.0 - *moderate);
  const double scaled_huge = 1.0e9 * (1.0 - *huge);
  EXPECT_NEAR(scaled_moderate / scaled_huge, 1.0, 2e-3);
}

// The lower-tail bounds are bounds (never below P), and far below the bulk,
// where the Pfaffian needs thousands of bits, the packing bound is nearly tight.
TEST(LargeShapes, LowerTailBoundsHoldAndDecideFarBelowTheBulk) {
  struct Case {
    int s;
    double m, n, x;
  };
  const Case cases[] = {
      {2, 0.0, 1.0, 0.3},     {3, 1.0, 10.0, 0.05}, {5, 0.0, 1.0e7, 5.0e-8}, {10, 5.0, 100.0, 0.03},
      {30, 1.0e4, 2.0, 0.99}, {3, -0.5, 1.0, 0.01}, {4, 2.0, -0.5, 0.2},
  };
  for (const auto& c : cases) {
    LargestRootDistribution distribution(c.s, c.m, c.n);
    Ball x, probability, bound;
    arb_set_d(x, c.x);
    ASSERT_TRUE(distribution.evaluate(probability, x, 4096, 1.0e12));
    ASSERT_GE(arb_rel_accuracy_bits(probability), 30) << "s " << c.s;
    ASSERT_TRUE(distribution.lower_tail_bound(bound, x)) << "s " << c.s;
    EXPECT_FALSE(arb_lt(bound, probability)) << "s " << c.s << " m " << c.m << " x " << c.x;
  }
  // P = 1.25e-1240 at s = 30, m = 1e4, n = 2, x = 0.99: within a factor 10.
  LargestRootDistribution distribution(30, 1.0e4, 2.0);
  Ball x, bound, limit;
  arb_set_d(x, 0.99);
  ASSERT_TRUE(distribution.lower_tail_bound(bound, x));
  arb_set_str(limit, "1.3e-1239", 64);
  EXPECT_TRUE(arb_lt(bound, limit));
  // Where the Pfaffian cannot decide within its precision cap (s = 100).
  EXPECT_EQ(compare_with_level({100, 1.0e4, 2.0}, 0.99, 0.05), Comparison::kBelow);
}

}  // namespace
}  // namespace gcrcrit::exact
