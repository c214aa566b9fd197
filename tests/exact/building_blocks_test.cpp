// The building blocks of the exact distribution: the ball Pfaffian, the
// incomplete beta ladder and its continuation for huge shapes, each against an
// independent reference.

#include <arb_hypgeom.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "exact/ball.h"
#include "exact/beta_continuation.h"
#include "exact/cancellation.h"
#include "exact/incomplete_beta.h"
#include "exact/pfaffian.h"

namespace gcrcrit::exact {
namespace {

// More work than any case here takes.
constexpr double kAmpleWork = 1.0e12;

using IntegerMatrix = std::vector<std::vector<std::int64_t>>;

// Pf by expansion along the first row:
// Pf(A) = sum_j (-1)^(j+1) a_0j Pf(A without rows and columns 0 and j).
std::int64_t expanded_pfaffian(const IntegerMatrix& a, std::vector<int> rows) {
  if (rows.empty()) return 1;
  const int first = rows.front();
  std::int64_t sum = 0;
  for (std::size_t j = 1; j < rows.size(); ++j) {
    std::vector<int> rest;
    for (std::size_t k = 1; k < rows.size(); ++k) {
      if (k != j) rest.push_back(rows[k]);
    }
    const std::int64_t sign = j % 2 == 1 ? 1 : -1;
    sum += sign * a[static_cast<std::size_t>(first)][static_cast<std::size_t>(rows[j])] *
           expanded_pfaffian(a, rest);
  }
  return sum;
}

// The upper triangle is given; the lower is its negative.
IntegerMatrix skew(IntegerMatrix upper) {
  for (std::size_t i = 0; i < upper.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) upper[i][j] = -upper[j][i];
    upper[i][i] = 0;
  }
  return upper;
}

TEST(Pfaffian, MatchesTheExpansionIncludingPivotingPastZeros) {
  const IntegerMatrix cases[] = {
      skew({{0, 7}, {0, 0}}),
      skew({{0, 2, -3, 5}, {0, 0, 11, -13}, {0, 0, 0, 17}, {0, 0, 0, 0}}),
      // a_01 = 0 and a zero row start: the elimination must exchange rows.
      skew({{0, 0, 4, 1}, {0, 0, 3, 9}, {0, 0, 0, 2}, {0, 0, 0, 0}}),
      skew({{0, 3, -1, 4, 1, -5},
            {0, 0, 9, -2, 6, 5},
            {0, 0, 0, 3, -5, 8},
            {0, 0, 0, 0, 9, -7},
            {0, 0, 0, 0, 0, 9},
            {0, 0, 0, 0, 0, 0}}),
      // Entries of very different sizes, so that the pivots are exchanged at
      // every step.
      skew({{0, 1, 1000, 2, 30, 4},
            {0, 0, 5, 6000, 7, 80},
            {0, 0, 0, 9, 10, 110000},
            {0, 0, 0, 0, 12, 13},
            {0, 0, 0, 0, 0, 140},
            {0, 0, 0, 0, 0, 0}}),
  };
  for (const auto& integers : cases) {
    const auto order = static_cast<slong>(integers.size());
    BallMatrix matrix(order, order);
    std::vector<int> rows;
    for (slong i = 0; i < order; ++i) {
      rows.push_back(static_cast<int>(i));
      for (slong j = 0; j < order; ++j) {
        arb_set_si(matrix.entry(i, j),
                   integers[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
      }
    }
    const std::int64_t expected = expanded_pfaffian(integers, rows);
    Ball result;
    pfaffian(result, matrix, order, 128);
    Ball reference;
    arb_set_si(reference, expected);
    EXPECT_TRUE(arb_contains(result, reference)) << "order " << order << ", Pf " << expected;
    EXPECT_LT(mag_cmp_2exp_si(arb_radref(result.get()), -60), 0) << "order " << order;
  }
}

TEST(Pfaffian, OfTheEmptyMatrixIsOne) {
  BallMatrix matrix(0, 0);
  Ball result;
  pfaffian(result, matrix, 0, 64);
  EXPECT_TRUE(arb_is_one(result));
}

// A raised cancellation flag stops the elimination before its next step: the
// result says nothing (an indeterminate ball) rather than something unproven.
TEST(Pfaffian, StopsIndeterminateOnceCancelled) {
  const std::atomic<bool> raised{true};
  const auto* before = set_watched_cancellation(&raised);
  BallMatrix matrix(4, 4);
  arb_one(matrix.entry(0, 1));
  arb_one(matrix.entry(2, 3));
  Ball result;
  pfaffian(result, matrix, 4, 64);
  set_watched_cancellation(before);
  EXPECT_FALSE(arb_is_finite(result));
  pfaffian(result, matrix, 4, 64);
  EXPECT_TRUE(arb_is_one(result));
}

struct LadderCase {
  const char* label;
  double a, b, x;
  int count;
  IncompleteBetaLadder::Rung rung = IncompleteBetaLadder::Rung::kFirstParameter;
};

using Rung = IncompleteBetaLadder::Rung;

TEST(IncompleteBetaLadder, AgreesWithArbsIncompleteBeta) {
  const LadderCase cases[] = {
      // Small x: the series in x.
      {"small x", 3.0, 11.0, 0.05, 4},
      // Large x: the series in 1 - x, as a difference from B(a, b).
      {"large x", 3.0, 2.0, 0.97, 4},
      // Lopsided parameters, x far right of the switch point of the classic
      // continued fraction: only the series in 1 - x is short.
      {"lopsided", 2.0, 1001.0, 0.5, 3},
      // Parameters below 1, where the term ratios increase towards x.
      {"below one", 0.5, 0.5, 0.3, 3},
      {"a below one", 0.001, 4.0, 0.8, 3},
      // Non-dyadic shape parameters, first parameters far apart.
      {"long ladder", 0.1, 2.2, 0.6, 40},
      // Large parameters near the middle of the distribution.
      {"large", 10000.0, 10000.0, 0.5, 2},
      // x one ulp of 1 below 1: the complement must come from the ball.
      {"next to one", 2.0, 0.001, 1.0 - 0x1p-53, 2},
      // Ladders of second parameters, upwards from B_x(a, b).
      {"second, small x", 3.0, 11.0, 0.05, 4, Rung::kSecondParameter},
      {"second, large x", 0.5, 2.5, 0.97, 6, Rung::kSecondParameter},
      // Huge first parameter next to 1: the complement series is cut after a
      // few terms.
      {"second, huge a", 1.0e9, 3.0, 1.0 - 2.0e-9, 5, Rung::kSecondParameter},
      // Far beyond the bulk: the complement is negligible against B(a, b).
      {"saturated", 2.0, 2147483647.0, 5.0e-6, 3},
      // Both huge: the continuation, directly below the mode and for the
      // complement above it.
      {"both huge, below", 1.0e9, 1.0e9, 0.49999, 3},
      {"both huge, above", 1.0e9, 2.0e9, 0.33335, 3, Rung::kSecondParameter},
  };
  constexpr slong kPrec = 128;
  for (const auto& c : cases) {
    IncompleteBetaLadder ladder(Rational(c.a), Rational(c.b), c.count, c.rung);
    std::vector<Ball> integrals(static_cast<std::size_t>(c.count));
    Ball x;
    arb_set_d(x, c.x);
    ASSERT_TRUE(ladder.evaluate(integrals, x, kPrec, kAmpleWork)) << c.label;
    // Some 10^6 series terms would take over 2e8 units.
    EXPECT_LT(ladder.last_work(), 5.0e7) << c.label;
    const bool first = c.rung == Rung::kFirstParameter;
    for (int k = 0; k < c.count; ++k) {
      Ball a, b_ball, reference;
      arb_set_fmpq(a, Rational(c.a).plus(first ? k : 0), 2 * kPrec);
      arb_set_fmpq(b_ball, Rational(c.b).plus(first ? 0 : k), 2 * kPrec);
      arb_hypgeom_beta_lower(reference, a, b_ball, x, 0, 2 * kPrec);
      const Ball& integral = integrals[static_cast<std::size_t>(k)];
      EXPECT_TRUE(arb_overlaps(integral, reference)) << c.label << ", k = " << k;
      EXPECT_GE(arb_rel_accuracy_bits(integral), 100) << c.label << ", k = " << k;
    }
  }
}

// The continuation alone, along fresh paths, from the knots of earlier ones
// (above and below them), and to a ball x: always within the reference, and
// to nearly the full precision.
TEST(BetaContinuation, AgreesWithArbsIncompleteBeta) {
  struct Shapes {
    double a, b;
  };
  for (const Shapes shapes : {Shapes{1.0e7, 1.0e7}, Shapes{1.0e9, 1.0e7}, Shapes{5.0e5, 2.0e6}}) {
    const double mode = shapes.a / (shapes.a + shapes.b);
    const double width = std::sqrt(mode * (1.0 - mode) / (shapes.a + shapes.b));
    for (slong prec : {slong{128}, slong{512}}) {
      BetaContinuation continuation{Rational(shapes.a), Rational(shapes.b)};
      for (double offset : {-3.0, 0.0, -20.0, -2.5, -3.0}) {
        Ball x, integral, a, b, reference;
        arb_set_d(x, mode + offset * width);
        if (offset == -2.5) mag_set_d(arb_radref(x.get()), 1e-3 * width);
        const auto path = continuation.plan(mode + offset * width, prec);
        ASSERT_TRUE(path);
        ASSERT_TRUE(continuation.evaluate(integral, x, *path, prec));
        arb_set_d(a, shapes.a);
        arb_set_d(b, shapes.b);
        arb_hypgeom_beta_lower(reference, a, b, x, 0, prec + 64);
        EXPECT_TRUE(arb_overlaps(integral, reference)) << shapes.a << " " << offset;
        if (offset != -2.5) {
          EXPECT_GE(arb_rel_accuracy_bits(integral), prec - 16) << offset;
        }
      }
    }
  }
  // Above the mode, and outside (0, 1), it does not apply.
  const BetaContinuation continuation{Rational(1.0e7), Rational(1.0e7)};
  EXPECT_FALSE(continuation.plan(0.5001, 128));
  EXPECT_FALSE(continuation.plan(0.0, 128));
  EXPECT_FALSE(continuation.plan(-0.5, 128));
}

TEST(IncompleteBetaLadder, GivesUpBeyondItsAllowance) {
  // Both series need some 10^6 terms here, the continuation some 10^6 units.
  IncompleteBetaLadder ladder(Rational(1.0e9), Rational(1.0e9), 1);
  std::vector<Ball> integrals(1);
  Ball x;
  arb_set_d(x, 0.5);
  EXPECT_FALSE(ladder.evaluate(integrals, x, 128, 1.0e4));
  EXPECT_LE(ladder.last_work(), 1.0e4);
}

}  // namespace
}  // namespace gcrcrit::exact
