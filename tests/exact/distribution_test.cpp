// The exact distribution function P(largest root <= x) against closed forms.

#include "exact/distribution.h"

#include <arb_hypgeom.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine_questions.h"
#include "exact/ball.h"
#include "exact/exact.h"

namespace gcrcrit::exact {
namespace {

constexpr slong kPrec = 256;

Ball probability_at(LargestRootDistribution& distribution, double x, slong prec = kPrec) {
  Ball point, probability;
  arb_set_d(point, x);
  EXPECT_TRUE(distribution.evaluate(probability, point, prec, 1.0e12));
  return probability;
}

struct ShapeCase {
  double m, n, x;
};

TEST(ExactDistribution, OneRootIsTheRegularisedIncompleteBeta) {
  const ShapeCase cases[] = {
      {0.0, 1.0, 0.5}, {-0.5, -0.5, 0.3},  {2.5, 7.0, 0.2},     {25.0, 100.0, 0.21},
      {0.1, 3.0, 0.9}, {-0.9, 40.0, 1e-6}, {60.0, 0.0, 0.9999},
  };
  for (const auto& c : cases) {
    LargestRootDistribution distribution(1, c.m, c.n);
    const Ball probability = probability_at(distribution, c.x);
    // m + 1 and n + 1 exactly, as the engine forms them.
    Ball a, b, x, reference;
    arb_set_d(a, c.m);
    arb_add_si(a, a, 1, kPrec);
    arb_set_d(b, c.n);
    arb_add_si(b, b, 1, kPrec);
    arb_set_d(x, c.x);
    arb_hypgeom_beta_lower(reference, a, b, x, 1, kPrec);
    EXPECT_TRUE(arb_overlaps(probability, reference)) << "m " << c.m << " n " << c.n;
    EXPECT_GE(arb_rel_accuracy_bits(probability), 200) << "m " << c.m << " n " << c.n;
  }
}

TEST(ExactDistribution, TwoRootsWithMZeroNOneIsAQuinticPolynomial) {
  LargestRootDistribution distribution(2, 0.0, 1.0);
  for (double x : {0.001, 0.1, 0.25, 0.5, 0.894287109375, 0.99}) {
    // 5x^3 - 5x^4 + x^5, exact for a double x at this precision.
    Ball point, power, reference;
    arb_set_d(point, x);
    arb_pow_ui(power, point, 3, kPrec);
    arb_mul_si(reference, power, 5, kPrec);
    arb_pow_ui(power, point, 4, kPrec);
    arb_submul_si(reference, power, 5, kPrec);
    arb_pow_ui(power, point, 5, kPrec);
    arb_add(reference, reference, power, kPrec);
    const Ball probability = probability_at(distribution, x);
    EXPECT_TRUE(arb_overlaps(probability, reference)) << "x " << x;
    EXPECT_GE(arb_rel_accuracy_bits(probability), 200) << "x " << x;
  }
}

// Near x = 1 the formula itself (not the shortcut at x >= 1) must give 1: this
// checks the normalising constant K for both parities of s.  With n >= 0 the
// tail 1 - P is of the order (1 - x)^(n+1) times a modest factor.
TEST(ExactDistribution, ReachesOneAtTheUpperEnd) {
  struct Case {
    int s;
    double m, n;
  };
  const Case cases[] = {{1, 0.0, 0.0},  {2, 0.0, 1.0},    {3, 1.0, 10.0}, {4, 7.5, 0.0},
                        {7, -0.5, 3.0}, {10, 5.0, 100.0}, {25, 2.0, 2.0}, {40, 0.0, 1.0}};
  const double x = 1.0 - 0x1p-50;
  for (const auto& c : cases) {
    LargestRootDistribution distribution(c.s, c.m, c.n);
    const Ball probability = probability_at(distribution, x, 1024);
    Ball lowest;
    arb_set_d(lowest, 1.0 - 1e-9);
    EXPECT_TRUE(arb_gt(probability, lowest)) << "s " << c.s;
    EXPECT_GE(arb_rel_accuracy_bits(probability), 60) << "s " << c.s;
  }
}

TEST(ExactDistribution, IsExactlyZeroAndOneOutsideTheUnitInterval) {
  LargestRootDistribution distribution(3, 1.0, 10.0);
  for (double x : {-1.0, -0.0, 0.0}) EXPECT_TRUE(arb_is_zero(probability_at(distribution, x)));
  for (double x : {1.0, 1.5}) EXPECT_TRUE(arb_is_one(probability_at(distribution, x)));
}

TEST(ExactDistribution, IncreasesWithX) {
  LargestRootDistribution distribution(12, 3.0, 20.0);
  Ball previous = probability_at(distribution, 0.05);
  for (double x = 0.1; x < 1.0; x += 0.05) {
    Ball probability = probability_at(distribution, x);
    EXPECT_TRUE(arb_gt(probability, previous)) << "x " << x;
    previous = std::move(probability);
  }
}

// The public enclosure: ordered, narrow, and declined outside the domain.
TEST(ExactDistributionInterface, EnclosesAndDeclines) {
  const auto enclosure = distribution({2, 0.0, 1.0}, 0.5);
  ASSERT_TRUE(enclosure);
  // 5/8 - 5/16 + 1/32 = 0.34375 exactly.
  EXPECT_LE(enclosure->lower, 0.34375);
  EXPECT_GE(enclosure->upper, 0.34375);
  EXPECT_EQ(enclosure->midpoint, 0.34375);
  EXPECT_LE(enclosure->upper - enclosure->lower, 0x1p-52);

  const auto below = distribution({30, 0.0, 1.0}, -0.25);
  ASSERT_TRUE(below);
  EXPECT_EQ(below->lower, 0.0);
  EXPECT_EQ(below->upper, 0.0);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Parameters declined[] = {
      {0, 0.0, 1.0},   {151, 0.0, 1.0},
      {2, -1.0, 1.0},  {2, 0.0, -1.0},
      {2, 1e300, 1.0}, {2, 0.0, 2.0 * kMaximumShape},
      {2, nan, 1.0},   {2, 0.0, std::numeric_limits<double>::infinity()}};
  for (const auto& parameters : declined) {
    EXPECT_FALSE(accepts(parameters)) << parameters.s << " " << parameters.m << " " << parameters.n;
    EXPECT_FALSE(distribution(parameters, 0.5));
  }
  EXPECT_FALSE(distribution({2, 0.0, 1.0}, nan));
}

}  // namespace
}  // namespace gcrcrit::exact
