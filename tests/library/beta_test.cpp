// The beta law: its values against mpmath (tests/reference/beta.csv, with the
// script that made it), its quantiles as the nearest doubles, and the
// largest root of one root, which is Beta(m + 1, n + 1).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gcrcrit/evaluator.h"
#include "reference_table.h"

namespace gcrcrit {
namespace {

constexpr Question kQuantile{Function::kQuantile, true, false};
constexpr Question kLogQuantile{Function::kQuantile, true, true};
constexpr Question kUpperQuantile{Function::kQuantile, false, false};
constexpr Question kUpperLogQuantile{Function::kQuantile, false, true};

const Law& beta() {
  return *find_law("beta");
}

Certified beta_at(double a, double b, const Question& question, double argument) {
  const double a_column[] = {a}, b_column[] = {b}, x[] = {argument};
  Certified result{};
  evaluate(beta(), question, {"", {a_column, b_column}, x}, {.threads = 1},
           [&result](std::size_t, const PointResult& point) {
             result = point.value;
             return true;
           });
  return result;
}

const std::vector<ReferenceRow>& reference() {
  static const std::vector<ReferenceRow> rows =
      read_reference_table(GCRCRIT_BETA_REFERENCE_FILE, "beta");
  return rows;
}

Certified beta_at(const ReferenceRow& row, const Question& question, double argument) {
  return beta_at(row.parameters.at(0), row.parameters.at(1), question, argument);
}

TEST(BetaReference, TailsAndDensityMatchMpmath) {
  int rows = 0;
  for (const ReferenceRow& row : reference()) {
    if (row.question.function == Function::kQuantile) continue;
    ++rows;
    expect_matches_reference(row, beta_at(row, row.question, row.argument));
  }
  EXPECT_GE(rows, 240);
}

bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The quantile is the double nearest the true one, its enclosure the doubles
// either side; the same from the upper tail where 1 - p is exact, and the
// quantile of the log level encloses the level.
TEST(BetaReference, QuantilesAreTheNearestDoubles) {
  int rows = 0;
  for (const ReferenceRow& row : reference()) {
    if (row.question.function != Function::kQuantile) continue;
    ++rows;
    const std::string where = describe(row);
    const double p = row.argument;
    const double expected = row.value;
    const Certified found = beta_at(row, kQuantile, p);
    ASSERT_TRUE(found.certified()) << where;
    EXPECT_TRUE(same_bits(found.value, expected)) << where << ": " << found.value;
    EXPECT_EQ(found.lower, std::nextafter(expected, 0.0)) << where;
    EXPECT_EQ(found.upper, std::fmin(std::nextafter(expected, 2.0), 1.0)) << where;
    // The log level's quantile: its enclosure's ends on either side of the
    // level.
    const double log_p = std::log(p);
    const Certified from_log = beta_at(row, kLogQuantile, log_p);
    ASSERT_TRUE(from_log.certified()) << where;
    EXPECT_LE(beta_at(row, kLogCdf, from_log.lower).lower, log_p) << where;
    EXPECT_GE(beta_at(row, kLogCdf, from_log.upper).upper, log_p) << where;
    if (p >= 0.5) {
      EXPECT_TRUE(same_bits(beta_at(row, kUpperQuantile, 1.0 - p).value, expected)) << where;
    }
  }
  EXPECT_GE(rows, 30);
}

// For one root the largest root is Beta(m + 1, n + 1): every quantity through
// the largest root's engine (a Pfaffian of order 1 with its own tails) and the
// beta law's agree, the quantiles to the bit.
TEST(BetaLaw, IsTheLargestRootOfOneRoot) {
  struct Case {
    double m, n, x, level, log_level;
  };
  const Case cases[] = {{-0.5, 16, 0.05, 0.05, -40.0},
                        {0, 0, 0.3, 0.5, -1e-20},
                        {3.5, -0.75, 0.999, 1e-7, -2000.0},
                        {120, 35, 0.8, 0.95, -0.5}};
  const Question probabilities[] = {kCdf, kSf, kLogCdf, kLogSf, kPdf, kLogPdf};
  const Question quantiles[] = {kQuantile, kUpperQuantile, kLogQuantile, kUpperLogQuantile};
  for (const Case& c : cases) {
    const LargestRoot root(1, c.m, c.n);
    std::ostringstream where;
    where << "m " << c.m << " n " << c.n;
    for (const Question& question : probabilities) {
      const Certified from_beta = beta_at(c.m + 1, c.n + 1, question, c.x);
      const Certified from_root = root.certified(
          question.function == Function::kDensity
              ? (question.log ? Quantity::kLogPdf : Quantity::kPdf)
              : (question.lower_tail ? (question.log ? Quantity::kLogCdf : Quantity::kCdf)
                                     : (question.log ? Quantity::kLogSf : Quantity::kSf)),
          c.x);
      ASSERT_TRUE(from_beta.certified() && from_root.certified()) << where.str();
      EXPECT_LE(from_beta.lower, from_root.upper) << where.str();
      EXPECT_LE(from_root.lower, from_beta.upper) << where.str();
    }
    const Quantity root_quantiles[] = {Quantity::kQuantile, Quantity::kUpperQuantile,
                                       Quantity::kQuantileOfLog, Quantity::kUpperQuantileOfLog};
    for (int i = 0; i < 4; ++i) {
      const double level = quantiles[i].log ? c.log_level : c.level;
      const Certified from_beta = beta_at(c.m + 1, c.n + 1, quantiles[i], level);
      const Certified from_root = root.certified(root_quantiles[i], level);
      ASSERT_TRUE(from_beta.certified()) << where.str() << " level " << level;
      EXPECT_TRUE(same_bits(from_beta.value, from_root.value))
          << where.str() << " level " << level << ": " << from_beta.value << " "
          << from_root.value;
    }
  }
}

TEST(BetaLaw, RefusesAndDeclinesInTheLibrarysWords) {
  const double a[] = {0, 2, 2, 2e15}, b[] = {1, -1, 3, 1}, x[] = {0.5};
  std::vector<PointResult> results;
  evaluate(beta(), kCdf, {"", {a, b}, x}, {}, [&results](std::size_t, const PointResult& point) {
    results.push_back(point);
    return true;
  });
  ASSERT_EQ(results.size(), 4U);
  EXPECT_EQ(results[0].message, "a must be a finite number above 0, not 0");
  EXPECT_EQ(results[1].message, "b must be a finite number above 0, not -1");
  EXPECT_EQ(results[2].value.status, Status::kCertified);
  EXPECT_EQ(results[3].value.status, Status::kBeyondDomain);
}

}  // namespace
}  // namespace gcrcrit
