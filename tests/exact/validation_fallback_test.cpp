// The default method's answer after its check: the classic value where the
// check proves it, and otherwise the proven exact value, searched from the
// classic value that failed, whatever that value's quality.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine_questions.h"
#include "exact/exact.h"

namespace gcrcrit::exact {
namespace {

TEST(CheckedCriticalValue, IsTheValidClassicValueOrTheProvenOne) {
  struct Case {
    const char* label;
    Parameters parameters;
    double alpha;
    double offset;  // of the classic value from the proven one
  };
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      // Many roots: kept where the check holds, else Newton's method from it,
      // its first step from the check's own evaluation.
      {"valid", {7, 2.5, 150.0}, 0.05, 3.0e-4},
      {"near, off the size band", {10, 0.0, 5000.0}, 0.05, -1.0e-4},
      {"near, beyond the radius", {10, 0.0, 40.0}, 0.01, -2.0e-3},
      // A value far off, or none in (0, 1): the search still finds the cell.
      {"far above", {8, 1.0, 20.0}, 0.1, 0.3},
      {"not finite", {6, 5.0, 1000.0}, 0.05, kNaN},
      // Few roots: the double-precision start is closer and comes first.
      {"few roots", {3, -0.5, 3000.0}, 0.05, 2.0e-3},
  };
  for (const auto& c : cases) {
    const auto proven = rounded_critical_value(c.parameters, c.alpha, 5);
    ASSERT_TRUE(proven) << c.label;
    const double classic = *proven + c.offset;
    if (!std::isnan(classic)) {
      ASSERT_TRUE(classic > 0.0 && classic < 1.0) << c.label;
    }
    const bool valid = validate_test(c.parameters, c.alpha, classic) == Validation::kValid;
    const auto answer = checked_critical_value(c.parameters, c.alpha, classic, 5);
    ASSERT_TRUE(answer) << c.label;
    EXPECT_EQ(*answer, valid ? classic : *proven) << c.label;
  }
}

}  // namespace
}  // namespace gcrcrit::exact
