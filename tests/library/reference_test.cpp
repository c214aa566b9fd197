// Densities, probabilities, their logarithms and quantiles against independent
// values (mpmath, in tests/reference/largest_root.csv with the script that made
// it), and the quantiles back to the points of those values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "gcrcrit/largest_root.h"

namespace gcrcrit {
namespace {

// One row of the table: a question in the d/p/q vocabulary at one point.
struct Row {
  char question;    // 'd', 'p' or 'q'
  bool lower_tail;  // p and q only
  bool log;
  int s;
  double m, n, argument;
  double value;  // the reference rounded to a double (0 below the double range)
  std::string method;
};

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream text(line);
  std::string field;
  while (std::getline(text, field, ',')) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Columns law,question,lower_tail,log,s,m,n,argument,value,method.
Row parse_row(const std::vector<std::string>& f) {
  return Row{f.at(1).at(0), f.at(2) == "TRUE", f.at(3) == "TRUE", std::stoi(f.at(4)),
             number(f.at(5)), number(f.at(6)), number(f.at(7)), number(f.at(8)), f.at(9)};
}

std::vector<Row> read_reference() {
  std::ifstream file(GCRCRIT_REFERENCE_FILE);
  std::vector<Row> rows;
  std::string line;
  bool header = true;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    const auto fields = fields_of(line);
    if (fields.at(0) == "largest_root") rows.push_back(parse_row(fields));
  }
  return rows;
}

const std::vector<Row>& reference() {
  static const std::vector<Row> rows = read_reference();
  return rows;
}

Quantity quantity_of(const Row& row) {
  switch (row.question) {
    case 'd':
      return row.log ? Quantity::kLogPdf : Quantity::kPdf;
    case 'p':
      if (row.log) return row.lower_tail ? Quantity::kLogCdf : Quantity::kLogSf;
      return row.lower_tail ? Quantity::kCdf : Quantity::kSf;
    default:
      if (row.log) return row.lower_tail ? Quantity::kQuantileOfLog : Quantity::kUpperQuantileOfLog;
      return row.lower_tail ? Quantity::kQuantile : Quantity::kUpperQuantile;
  }
}

std::string label(const Row& row) {
  std::ostringstream text;
  text.precision(17);
  text << row.question << (row.log ? " log" : "");
  if (row.question != 'd') text << (row.lower_tail ? " lower" : " upper");
  text << " s " << row.s << " m " << row.m << " n " << row.n << " at " << row.argument << " ("
       << row.method << ")";
  return text.str();
}

constexpr double kRelative = 1e-15;
constexpr double kSmallest = 1e-300;

// Probabilities and densities of at least 1e-300: the enclosure holds the
// reference and is narrower than 1e-15 relative (smaller ones are checked
// through their logarithms).  Logarithms: the enclosure holds the reference,
// and the value lies within 1e-15 relative for a probability's, within
// 1e-15 max(1, |log|) for the density's, which crosses 0.  Quantiles: the
// double nearest the true quantile, or its neighbour at a midpoint.
void expect_matches(const Row& row, const Certified& found) {
  const std::string where = label(row);
  ASSERT_TRUE(found.certified()) << where;
  if (row.question == 'q') {
    EXPECT_LE(std::fabs(found.value - row.value), std::nextafter(row.value, 2.0) - row.value)
        << where;
    return;
  }
  if (!row.log && row.value < kSmallest) return;
  EXPECT_LE(found.lower, row.value) << where;
  EXPECT_GE(found.upper, row.value) << where;
  const double scale = row.log && row.question == 'd' ? std::fmax(1.0, std::fabs(row.value))
                                                      : std::fabs(row.value);
  EXPECT_NEAR(found.value, row.value, kRelative * scale) << where;
  if (!row.log) {
    EXPECT_LE(found.upper - found.lower, kRelative * row.value) << where;
  }
}

TEST(LargestRootReference, EveryQuestionMatchesMpmath) {
  ASSERT_GE(reference().size(), 800u);
  int far_tail = 0;
  for (const Row& row : reference()) {
    const LargestRoot root(row.s, row.m, row.n);
    expect_matches(row, root.certified(quantity_of(row), row.argument));
    if (row.question == 'p' && !row.lower_tail && row.log && row.value < std::log(1e-250)) {
      ++far_tail;
    }
  }
  EXPECT_GE(far_tail, 5) << "the reference reaches the far upper tail";
}

// Both tails and the density at one point of one method.
struct Point {
  double cdf = -1.0, sf = -1.0, pdf = -1.0;
};

std::map<std::tuple<std::string, int, double, double, double>, Point> points() {
  std::map<std::tuple<std::string, int, double, double, double>, Point> found;
  for (const Row& row : reference()) {
    if (row.log || row.question == 'q') continue;
    Point& point = found[{row.method, row.s, row.m, row.n, row.argument}];
    (row.question == 'd' ? point.pdf : row.lower_tail ? point.cdf : point.sf) = row.value;
  }
  return found;
}

// The quantile of a reference probability lies within the rounding of that
// probability (and an ulp) of the reference point.
TEST(LargestRootReference, QuantilesGiveBackTheirPoints) {
  int checked = 0;
  for (const auto& [key, point] : points()) {
    const auto& [method, s, m, n, x] = key;
    if (point.pdf <= 0.0 || point.cdf < 0.0 || point.sf < 0.0) continue;
    const LargestRoot root(s, m, n);
    std::ostringstream where;
    where.precision(17);
    where << "s " << s << " m " << m << " n " << n << " x " << x << " (" << method << ")";
    const double slack = 2.0 * (std::nextafter(x, 2.0) - x);
    if (point.cdf > 0.0 && point.cdf < 0.5) {
      const double tolerance = slack + 0x1p-53 * point.cdf / point.pdf;
      EXPECT_NEAR(root.quantile(point.cdf), x, tolerance) << where.str();
    }
    if (point.sf >= kSmallest && point.sf < 1.0) {
      const double tolerance = slack + 0x1p-53 * point.sf / point.pdf;
      EXPECT_NEAR(root.upper_quantile(point.sf), x, tolerance) << where.str();
    }
    ++checked;
  }
  EXPECT_GE(checked, 100);
}

}  // namespace
}  // namespace gcrcrit
