#include "dialog/number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "input_diagnostic.h"

namespace gcrcrit::dialog {
namespace {

using run::InputError;
using testing::input_diagnostic_of;

constexpr double kSmallestSubnormal = std::numeric_limits<double>::denorm_min();
constexpr double kLargest = std::numeric_limits<double>::max();

TEST(RealValue, IsTheNearestDouble) {
  const struct {
    const char* text;
    double expected;  // compared bit for bit, so the sign of a zero counts
  } cases[] = {
      // forms of the mantissa and the sign
      {"5", 5.0},
      {"5.", 5.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"+2", 2.0},
      {"0.05", 0.05},
      {"-0", -0.0},
      // exponent letters D, E, Q in either case; a letter at the end is the exponent 0
      {"1.5E+3", 1500.0},
      {"1.5d3", 1500.0},
      {"1.5q3", 1500.0},
      {"1.5Q-3", 0.0015},
      {"5e", 5.0},
      {"-5D", -5.0},
      {"1.e5", 100000.0},
      // an exponent sign without a letter
      {"1.5-3", 0.0015},
      {"1+5", 100000.0},
      {"1.-3", 0.001},
      // correctly rounded whatever the number of digits
      {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
      {"9007199254740993", 9007199254740992.0},  // a tie, to even
      {"9007199254740993.000000000000000000000001", 9007199254740994.0},
      {"2.2250738585072011e-308", 2.2250738585072009e-308},
      {"1e0000000000000000000000005", 100000.0},
      // the ends of the range: subnormals stay, below them a zero of the sign
      {"1.7976931348623157e308", kLargest},
      {"1e-310", 1e-310},
      {"4.9e-324", kSmallestSubnormal},
      {"2.4703282292062328e-324", kSmallestSubnormal},
      {"2.4703282292062327e-324", 0.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1e-99999999999999999999999999", 0.0},
      {"0e99999999999999999999999999", 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(real_value(c.text)),
              std::bit_cast<std::uint64_t>(c.expected))
        << c.text << " gave " << real_value(c.text);
  }
}

TEST(IntegerValue, TakesIntegersAndTruncatesRealForms) {
  const struct {
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"2", 2},
      {"+2", 2},
      {"-2", -2},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"00000000000000000000000000002", 2},
      // a period or an exponent letter: read as a real, truncated toward zero
      {"2.0", 2},
      {"2e0", 2},
      {"2.9", 2},
      {"-2.9", -2},
      {"-0.5", 0},
      {"5e", 5},
      {"2.5d1", 25},
      {"1e-400", 0},
      {"2147483647.9", 2147483647},
      {"-2147483648.9", -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(integer_value(c.text), c.expected) << c.text;
}

TEST(NumberDiagnostics, SyntaxAndConversionErrors) {
  constexpr auto kSyntax = InputError::kSyntax;
  constexpr auto kConversion = InputError::kConversion;
  const struct {
    const char* text;
    std::optional<InputError> as_integer;
    std::optional<InputError> as_real;
  } cases[] = {
      // characters that no number holds, wherever they stand
      {"abc", kSyntax, kSyntax},
      {"0.05abc", kSyntax, kSyntax},
      {"(1)", kSyntax, kSyntax},
      {"1*2", kSyntax, kSyntax},
      {"1\r", kSyntax, kSyntax},
      // two signs in a row, a second period, a second or misplaced exponent letter
      {"+-2", kSyntax, kSyntax},
      {"1.2.3", kSyntax, kSyntax},
      {"1e5e2", kSyntax, kSyntax},
      {"e5", kSyntax, kSyntax},
      {"-e5", kSyntax, kSyntax},
      {"1-e5", kSyntax, kSyntax},
      {".e5", kSyntax, kSyntax},
      // no digit, or a sign at the end
      {"+", kSyntax, kSyntax},
      {"-", kSyntax, kSyntax},
      {".", kSyntax, kSyntax},
      {"1e+", kSyntax, kSyntax},
      {"12-", kSyntax, kSyntax},
      // allowed characters in an arrangement that is no number
      {"1e5.2", kConversion, kConversion},
      {"+.-5", kConversion, kConversion},
      {"1-2-3", kConversion, kConversion},
      {"1e-.5", kConversion, kConversion},
      {"1-.5", kConversion, kConversion},
      // an inner sign is an exponent for a real, not for an integer
      {"1+2", kConversion, std::nullopt},
      // beyond the range of the item
      {"2147483648", kConversion, std::nullopt},
      {"-2147483649", kConversion, std::nullopt},
      {"2147483648.0", kConversion, std::nullopt},
      {"-2147483649e0", kConversion, std::nullopt},
      {"99999999999999999999", kConversion, std::nullopt},
      {"1e400", kConversion, kConversion},
      {"-1e400", kConversion, kConversion},
      {"1.797693134862315808e308", kConversion, kConversion},
      {"1e99999999999999999999999999", kConversion, kConversion},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(input_diagnostic_of([&] { integer_value(c.text); }), c.as_integer) << c.text;
    EXPECT_EQ(input_diagnostic_of([&] { real_value(c.text); }), c.as_real) << c.text;
  }
}

TEST(RealValue, NumbersOfMillionsOfDigits) {
  const std::string zeros(5'000'000, '0');
  EXPECT_EQ(real_value("0." + zeros + "25e5000001"), 2.5);
  EXPECT_EQ(real_value("25" + zeros + "e-5000001"), 2.5);
  EXPECT_EQ(integer_value(zeros + "7"), 7);
}

}  // namespace
}  // namespace gcrcrit::dialog
