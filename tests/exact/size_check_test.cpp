// The default method's check of a classic value as a test: the exact critical
// value within 0.001 of it, and the true size of the test at it within
// [0.9 alpha, 1.1 alpha].

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "engine_questions.h"
#include "exact/exact.h"

namespace gcrcrit::exact {
namespace {

double exact_root(const Parameters& p, double alpha) {
  const auto root = critical_value(p, alpha);
  if (!root) throw std::runtime_error("no exact critical value");
  return *root;
}

struct SizeCase {
  const char* what;
  Parameters parameters;
  double alpha;
  double offset;  // x* = exact critical value + offset
  Validation expected;
};

TEST(SizeCheck, NeedsTheRootWithinAThousandthAndTheSizeInTheBand) {
  const SizeCase cases[] = {
      // s = 20: P rises steeply, 0.0003 moves the size by half.
      {"rounded to five decimals", {20, 5.0, 1.0}, 0.01, 5e-6, Validation::kValid},
      {"size below 0.9 alpha", {20, 5.0, 1.0}, 0.01, 0.0003, Validation::kInvalid},
      {"size above 1.1 alpha", {20, 5.0, 1.0}, 0.01, -0.0003, Validation::kInvalid},
      // alpha = 0.5: the size hardly moves, the distance to the root decides.
      {"size in the band, root 0.0015 below", {2, 0.0, 1.0}, 0.5, 0.0015, Validation::kInvalid},
      {"size in the band, root 0.0015 above", {2, 0.0, 1.0}, 0.5, -0.0015, Validation::kInvalid},
      {"size in the band, root 0.0009 away", {2, 0.0, 1.0}, 0.5, 0.0009, Validation::kValid},
      // Large n: critical values near 0, where 0.001 is most of the value.
      {"root 0.00024 below x*", {4, 0.0, 10000.0}, 0.05, 0.00024, Validation::kInvalid},
  };
  for (const SizeCase& c : cases) {
    const double x = exact_root(c.parameters, c.alpha) + c.offset;
    EXPECT_EQ(validate_test(c.parameters, c.alpha, x), c.expected) << c.what;
  }
}

TEST(SizeCheck, RefusesWhatItCannotJudge) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(validate_test({2, 0.0, 1.0}, 0.05, nan), Validation::kInvalid);
  // The classic method's no-result value.
  EXPECT_EQ(validate_test({2, 0.0, 1.0}, 0.05, -1.2999999523162842), Validation::kInvalid);
  EXPECT_EQ(validate_test({151, 0.0, 1.0}, 0.05, 0.9), Validation::kUndecided);
  EXPECT_EQ(validate_test({2, 0.0, 1.0}, 1.0, 0.9), Validation::kUndecided);
}

}  // namespace
}  // namespace gcrcrit::exact
