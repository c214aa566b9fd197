#include "classic/methods/methods.h"

#include <gtest/gtest.h>

#include "classic/runtime/run_end.h"

namespace gcrcrit {
namespace {

TEST(LibraryInterface, CriticalValuesByEachMethod) {
  EXPECT_EQ(classic_critical_value(2, 0.0, 1, 0.05), 0.894287109375);

  // where the classic value is proven within 0.001 it stands, bit for bit
  EXPECT_EQ(validated_critical_value(2, 0.0, 1, 0.05), 0.894287109375);
  EXPECT_EQ(validated_critical_value(2, 0.0, 5, 0.05), 0.564697265625);
  // where it is not, the exact value rounded to the printed fifth decimal
  EXPECT_EQ(classic_critical_value(2, 10.0, 1, 0.05), 0.000244140625);
  EXPECT_NEAR(validated_critical_value(2, 10.0, 1, 0.05), 0.98217, 1e-12);
  EXPECT_EQ(classic_critical_value(36, 0.0, 1000, 0.05), kNoResult);
  EXPECT_NE(validated_critical_value(36, 0.0, 1000, 0.05), kNoResult);

  // s = 1 and levels outside (0, 1) keep the classic route
  EXPECT_EQ(validated_critical_value(1, 0.0, 1, 0.05), classic_critical_value(1, 0.0, 1, 0.05));
  EXPECT_EQ(validated_critical_value(2, 0.0, 1, 1.0), 0.0);

  // the exact method: the limits outside (0, 1), and no value where it declines
  EXPECT_EQ(certified_critical_value(2, 0.0, 1, 1.0), 0.0);
  EXPECT_EQ(certified_critical_value(2, 0.0, 1, 0.0), 1.0);
  EXPECT_NEAR(certified_critical_value(2, 0.0, 5, 0.05), 0.56464, 1e-12);
  EXPECT_EQ(certified_critical_value(2, -1.5, 5, 0.05), kNoResult);
}

// Where the classic route ends the run with an elementary-function stop, the
// default method answers as the exact one does (a value or no value); the
// classic method still stops.
TEST(LibraryInterface, DefaultMethodAnswersWhereTheClassicRouteStops) {
  EXPECT_THROW(classic_critical_value(1, 0.0, 1, 1e-310), run::Ended);
  EXPECT_EQ(validated_critical_value(1, 0.0, 1, 1e-310), 1.0);
  EXPECT_THROW(classic_critical_value(1, -0.99999, 1, 0.05), run::Ended);
  EXPECT_EQ(validated_critical_value(1, -0.99999, 1, 0.05),
            certified_critical_value(1, -0.99999, 1, 0.05));
}

}  // namespace
}  // namespace gcrcrit
