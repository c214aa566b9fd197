// Densities, probabilities, their logarithms and quantiles against independent
// values (mpmath, in tests/reference/largest_root.csv with the script that made
// it), and the quantiles back to the points of those values.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "gcrcrit/largest_root.h"
#include "reference_table.h"

namespace gcrcrit {
namespace {

const std::vector<ReferenceRow>& reference() {
  static const std::vector<ReferenceRow> rows =
      read_reference_table(GCRCRIT_REFERENCE_FILE, "largest_root");
  return rows;
}

Quantity quantity_of(const Question& q) {
  switch (q.function) {
    case Function::kDensity:
      return q.log ? Quantity::kLogPdf : Quantity::kPdf;
    case Function::kProbability:
      if (q.log) return q.lower_tail ? Quantity::kLogCdf : Quantity::kLogSf;
      return q.lower_tail ? Quantity::kCdf : Quantity::kSf;
    default:
      if (q.log) return q.lower_tail ? Quantity::kQuantileOfLog : Quantity::kUpperQuantileOfLog;
      return q.lower_tail ? Quantity::kQuantile : Quantity::kUpperQuantile;
  }
}

LargestRoot root_of(const ReferenceRow& row) {
  return LargestRoot(static_cast<int>(row.parameters.at(0)), row.parameters.at(1),
                     row.parameters.at(2));
}

TEST(LargestRootReference, EveryQuestionMatchesMpmath) {
  ASSERT_GE(reference().size(), 800u);
  int far_tail = 0;
  for (const ReferenceRow& row : reference()) {
    expect_matches_reference(row, root_of(row).certified(quantity_of(row.question), row.argument));
    const Question& q = row.question;
    if (q.function == Function::kProbability && !q.lower_tail && q.log &&
        row.value < std::log(1e-250)) {
      ++far_tail;
    }
  }
  EXPECT_GE(far_tail, 5) << "the reference reaches the far upper tail";
}

// Both tails and the density at one point of one method.
struct Point {
  double cdf = -1.0, sf = -1.0, pdf = -1.0;
};

using PointKey = std::tuple<std::string, std::vector<double>, double>;

std::map<PointKey, Point> points() {
  std::map<PointKey, Point> found;
  for (const ReferenceRow& row : reference()) {
    const Question& q = row.question;
    if (q.log || q.function == Function::kQuantile) continue;
    Point& point = found[{row.method, row.parameters, row.argument}];
    (q.function == Function::kDensity ? point.pdf : q.lower_tail ? point.cdf : point.sf) =
        row.value;
  }
  return found;
}

// The quantile of a reference probability lies within the rounding of that
// probability (and an ulp) of the reference point.
TEST(LargestRootReference, QuantilesGiveBackTheirPoints) {
  int checked = 0;
  for (const auto& [key, point] : points()) {
    const auto& [method, parameters, x] = key;
    if (point.pdf <= 0.0 || point.cdf < 0.0 || point.sf < 0.0) continue;
    const LargestRoot root(static_cast<int>(parameters.at(0)), parameters.at(1),
                           parameters.at(2));
    std::ostringstream where;
    where.precision(17);
    where << "s " << parameters[0] << " m " << parameters[1] << " n " << parameters[2] << " x "
          << x << " (" << method << ")";
    const double slack = 2.0 * (std::nextafter(x, 2.0) - x);
    if (point.cdf > 0.0 && point.cdf < 0.5) {
      const double tolerance = slack + 0x1p-53 * point.cdf / point.pdf;
      EXPECT_NEAR(root.quantile(point.cdf), x, tolerance) << where.str();
    }
    if (point.sf >= 1e-300 && point.sf < 1.0) {
      const double tolerance = slack + 0x1p-53 * point.sf / point.pdf;
      EXPECT_NEAR(root.upper_quantile(point.sf), x, tolerance) << where.str();
    }
    ++checked;
  }
  EXPECT_GE(checked, 100);
}

}  // namespace
}  // namespace gcrcrit
