#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "classic/methods/methods.h"

namespace gcrcrit {
namespace {

// The classic values that the 0.001 rule alone kept although their tests are
// far from their nominal size.
TEST(SizeCheck, DefaultMethodReplacesClassicValuesOfTheWrongSize) {
  struct Request {
    std::int32_t s;
    double m;
    std::int32_t n;
    double alpha;
    double printed;
  };
  const Request requests[] = {
      {20, 5.0, 1, 0.01, 0.99924},      // classic 0.99951, size 0.0042
      {4, 0.0, 10000, 0.05, 0.00098},   // classic 0.00122, size 0.0093
      {2, 0.0, 100000, 0.05, 0.00005},  // classic 0.00024, size about 0
  };
  for (const Request& r : requests) {
    const double classic = classic_critical_value(r.s, r.m, r.n, r.alpha);
    EXPECT_LT(std::fabs(classic - r.printed), 0.001) << r.s;
    EXPECT_NEAR(validated_critical_value(r.s, r.m, r.n, r.alpha), r.printed, 1e-12) << r.s;
  }
}

}  // namespace
}  // namespace gcrcrit
