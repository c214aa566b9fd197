// The default method's fall-back after a failed check: the exact critical
// value searched from the classic value that failed is the proven one,
// whatever that value's quality.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "exact/exact.h"

namespace gcrcrit::exact {
namespace {

TEST(RoundedCriticalValueNear, IsTheProvenValueFromAnyNearValue) {
  struct Case {
    const char* label;
    Parameters parameters;
    double alpha;
    double offset;  // of `near` from the proven value
  };
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      // Many roots: Newton's method from the value next to it.
      {"next to it", {7, 2.5, 150.0}, 0.05, 3.0e-4},
      {"just below", {10, 0.0, 40.0}, 0.01, -8.0e-4},
      // A value far off, or none in (0, 1): the search still finds the cell.
      {"far above", {8, 1.0, 20.0}, 0.1, 0.3},
      {"outside", {6, 5.0, 1000.0}, 0.05, kNaN},
      // Few roots: the double-precision start is closer and comes first.
      {"few roots", {3, -0.5, 3000.0}, 0.05, 2.0e-4},
  };
  for (const auto& c : cases) {
    const auto proven = rounded_critical_value(c.parameters, c.alpha, 5);
    ASSERT_TRUE(proven) << c.label;
    const double near = std::isnan(c.offset) ? -1.0 : *proven + c.offset;
    if (!std::isnan(c.offset)) {
      ASSERT_TRUE(near > 0.0 && near < 1.0) << c.label;
    }
    EXPECT_EQ(rounded_critical_value_near(c.parameters, c.alpha, 5, near), proven) << c.label;
  }
}

}  // namespace
}  // namespace gcrcrit::exact
