#include "classic/runtime/elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "classic/runtime/run_end.h"

namespace gcrcrit::math {
namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct StopCase {
  const char* call;
  std::function<double()> evaluate;
  const char* fault_lines;  // the two lines after the empty line, LF-separated
};

TEST(ElementaryFunctions, StopTheRunOnTheirForbiddenArguments) {
  const char* sqrt_domain = "run-time error M6201: MATH\n- sqrt: DOMAIN error\n";
  const char* log_domain = "run-time error M6201: MATH\n- log: DOMAIN error\n";
  const char* log_sing = "run-time error M6202: MATH\n- log: SING error\n";
  const char* exp_domain = "run-time error M6201: MATH\n- exp: DOMAIN error\n";
  const char* exp_overflow = "run-time error M6203: MATH\n- exp: OVERFLOW error\n";
  const StopCase cases[] = {
      {"sqrt(-1e-300)", [] { return sqrt(-1e-300); }, sqrt_domain},
      {"sqrt(-inf)", [] { return sqrt(-kInf); }, sqrt_domain},
      {"sqrt(NaN)", [] { return sqrt(kNaN); }, sqrt_domain},
      {"log(-1)", [] { return log(-1.0); }, log_domain},
      {"log(-inf)", [] { return log(-kInf); }, log_domain},
      {"log(NaN)", [] { return log(kNaN); }, log_domain},
      {"log(0)", [] { return log(0.0); }, log_sing},
      {"log(-0)", [] { return log(-0.0); }, log_sing},
      {"exp(NaN)", [] { return exp(kNaN); }, exp_domain},
      {"exp(710)", [] { return exp(710.0); }, exp_overflow},
      {"exp(709.79)", [] { return exp(709.79); }, exp_overflow},
  };
  for (const auto& c : cases) {
    try {
      c.evaluate();
      ADD_FAILURE() << c.call << " did not stop the run";
    } catch (const run::Ended& ended) {
      EXPECT_EQ(ended.outcome().status, 3) << c.call;
#ifndef _WIN32
      EXPECT_EQ(ended.outcome().diagnostic, "\n" + std::string(c.fault_lines)) << c.call;
#endif
    }
  }
}

TEST(ElementaryFunctions, GiveTheIeeeResultEverywhereElse) {
  EXPECT_TRUE(std::signbit(sqrt(-0.0)));
  EXPECT_EQ(sqrt(-0.0), 0.0);
  EXPECT_EQ(sqrt(2.25), 1.5);
  EXPECT_EQ(sqrt(kInf), kInf);
  EXPECT_EQ(log(1.0), 0.0);
  EXPECT_EQ(log(kInf), kInf);
  EXPECT_EQ(exp(-800.0), 0.0);
  EXPECT_GT(exp(-740.0), 0.0);  // gradual underflow: a subnormal result
  EXPECT_EQ(exp(kInf), kInf);
  EXPECT_EQ(exp(-kInf), 0.0);
  EXPECT_TRUE(std::isfinite(exp(709.782712893384)));
  // the power function never stops the run
  EXPECT_TRUE(std::isnan(pow(-8.0, 0.5)));
  EXPECT_EQ(pow(0.0, -1.0), kInf);
  EXPECT_EQ(pow(-2.0, 3.0), -8.0);
  EXPECT_TRUE(std::isnan(pow(kNaN, 2.0)));
}

TEST(SinglePrecision, RoundsToTheNearestFloat) {
  // the single-precision literals of the library, widened to double
  EXPECT_EQ(to_single(0.000044), 4.400000034365803e-05);
  EXPECT_EQ(to_single(1e35), 1.0000000409184788e+35);
  EXPECT_EQ(to_single(-13.2), -13.199999809265137);
  EXPECT_EQ(to_single(3.14159265358979), 3.1415927410125732);
  EXPECT_EQ(double(0.0004f), 0.00039999998989515007);
  // beyond the float range, as IEEE conversion rounds
  const double largest = std::numeric_limits<float>::max();
  EXPECT_EQ(to_single(largest * (1 + 0x1p-25)), largest);
  EXPECT_EQ(to_single(0x1.ffffffp127), kInf);
  EXPECT_EQ(to_single(-1e300), -kInf);
  EXPECT_EQ(to_single(kInf), kInf);
  EXPECT_TRUE(std::isnan(to_single(kNaN)));
  EXPECT_EQ(to_single(1e-50), 0.0);
}

TEST(Truncation, GivesTheMostNegativeIntegerWhenTheValueDoesNotFit) {
  const struct {
    double value;
    std::int32_t expected;
  } cases[] = {
      {1.9, 1},
      {-1.9, -1},
      {0.99, 0},
      {-0.5, 0},
      {2147483647.5, 2147483647},
      {-2147483648.9, -2147483647 - 1},
      {2147483648.0, -2147483647 - 1},
      {-2147483649.0, -2147483647 - 1},
      {1e10, -2147483647 - 1},
      {kInf, -2147483647 - 1},
      {-kInf, -2147483647 - 1},
      {kNaN, -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(truncate_to_int32(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace gcrcrit::math
