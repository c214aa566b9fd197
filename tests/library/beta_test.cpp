// The beta law: its values against mpmath (reference/beta_reference.txt, with
// the script that made it), its quantiles as the nearest doubles, and the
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

namespace gcrcrit {
namespace {

constexpr Question kCdf{Function::kProbability, true, false};
constexpr Question kSf{Function::kProbability, false, false};
constexpr Question kLogCdf{Function::kProbability, true, true};
constexpr Question kLogSf{Function::kProbability, false, true};
constexpr Question kPdf{Function::kDensity, true, false};
constexpr Question kLogPdf{Function::kDensity, true, true};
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

// A reference value as a double and its natural logarithm, which stays exact
// below the double range.
struct Value {
  double value;
  double log;
};

Value parse_value(const std::string& text) {
  const auto e = text.find_first_of("eE");
  const double mantissa = std::strtod(text.substr(0, e).c_str(), nullptr);
  const long exponent = e == std::string::npos ? 0 : std::stol(text.substr(e + 1));
  return {std::strtod(text.c_str(), nullptr),
          std::log(mantissa) + static_cast<double>(exponent) * std::log(10.0)};
}

struct Row {
  double a, b;
  char kind;  // 'P': x, cdf, sf, pdf; 'Q': p, its quantile
  double argument;
  std::vector<Value> values;
};

std::vector<Row> read_reference() {
  std::ifstream file(GCRCRIT_BETA_REFERENCE_FILE);
  std::vector<Row> rows;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    Row row{};
    fields >> row.a >> row.b >> row.kind >> row.argument;
    std::string value;
    while (fields >> value) row.values.push_back(parse_value(value));
    rows.push_back(row);
  }
  return rows;
}

std::string label(const Row& row) {
  std::ostringstream text;
  text.precision(17);
  text << "Beta(" << row.a << ", " << row.b << ") at " << row.argument;
  return text.str();
}

constexpr double kRelative = 1e-15;

// At least 1e-300, the enclosure holds the reference and is narrower than
// 1e-15 relative; the logarithm carries the accuracy below.
void expect_value(const Certified& found, const Certified& log_found, const Value& expected,
                  double expected_log, double log_tolerance, const std::string& what) {
  ASSERT_TRUE(found.certified() && log_found.certified()) << what;
  if (expected.value >= 1e-300) {
    EXPECT_LE(found.lower, expected.value) << what;
    EXPECT_GE(found.upper, expected.value) << what;
    EXPECT_LE(found.upper - found.lower, kRelative * expected.value) << what;
  }
  EXPECT_LE(log_found.lower, log_found.value) << what;
  EXPECT_LE(log_found.value, log_found.upper) << what;
  EXPECT_NEAR(log_found.value, expected_log, log_tolerance) << what;
}

// log P from the reference: log1p(-(1 - P)) for P above 1/2.
double log_probability(const Value& probability, const Value& complement) {
  return probability.value < 0.5 ? probability.log : std::log1p(-complement.value);
}

TEST(BetaReference, TailsAndDensityMatchMpmath) {
  int rows = 0;
  for (const Row& row : read_reference()) {
    if (row.kind != 'P') continue;
    ++rows;
    const std::string where = label(row);
    const Value &cdf = row.values.at(0), &sf = row.values.at(1), &pdf = row.values.at(2);
    const double log_cdf = log_probability(cdf, sf), log_sf = log_probability(sf, cdf);
    const double x = row.argument;
    expect_value(beta_at(row.a, row.b, kCdf, x), beta_at(row.a, row.b, kLogCdf, x), cdf, log_cdf,
                 kRelative * std::fabs(log_cdf), "cdf of " + where);
    expect_value(beta_at(row.a, row.b, kSf, x), beta_at(row.a, row.b, kLogSf, x), sf, log_sf,
                 kRelative * std::fabs(log_sf), "sf of " + where);
    expect_value(beta_at(row.a, row.b, kPdf, x), beta_at(row.a, row.b, kLogPdf, x), pdf, pdf.log,
                 kRelative * std::fmax(1.0, std::fabs(pdf.log)), "pdf of " + where);
  }
  EXPECT_GE(rows, 40);
}

bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The quantile is the double nearest the true one, its enclosure the doubles
// either side; the same from the upper tail where 1 - p is exact, and the
// quantile of the log level encloses the level.
TEST(BetaReference, QuantilesAreTheNearestDoubles) {
  int rows = 0;
  for (const Row& row : read_reference()) {
    if (row.kind != 'Q') continue;
    ++rows;
    const std::string where = label(row);
    const double p = row.argument;
    const double expected = row.values.at(0).value;
    const Certified found = beta_at(row.a, row.b, kQuantile, p);
    ASSERT_TRUE(found.certified()) << where;
    EXPECT_TRUE(same_bits(found.value, expected)) << where << ": " << found.value;
    EXPECT_EQ(found.lower, std::nextafter(expected, 0.0)) << where;
    EXPECT_EQ(found.upper, std::fmin(std::nextafter(expected, 2.0), 1.0)) << where;
    // The log level's quantile: its enclosure's ends on either side of the
    // level.
    const double log_p = std::log(p);
    const Certified from_log = beta_at(row.a, row.b, kLogQuantile, log_p);
    ASSERT_TRUE(from_log.certified()) << where;
    EXPECT_LE(beta_at(row.a, row.b, kLogCdf, from_log.lower).lower, log_p) << where;
    EXPECT_GE(beta_at(row.a, row.b, kLogCdf, from_log.upper).upper, log_p) << where;
    if (p >= 0.5) {
      EXPECT_TRUE(same_bits(beta_at(row.a, row.b, kUpperQuantile, 1.0 - p).value, expected))
          << where;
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
