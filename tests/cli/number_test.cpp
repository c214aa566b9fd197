// Numbers as the command line reads them, and values as it prints them.

#include "cli/number.h"

#include <gtest/gtest.h>

#include "cli/answer.h"

namespace gcrcrit::cli {
namespace {

TEST(ParseReal, AcceptsWhatScriptsPrint) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"0.05", 0.05}, {"-0.5", -0.5},     {"+2", 2},       {".5", 0.5},
               {"5.", 5},      {"1e-300", 1e-300}, {"2.5E3", 2500}, {"16.5", 16.5}};
  for (const auto& c : cases) {
    ASSERT_TRUE(parse_real(c.text).has_value()) << c.text;
    EXPECT_EQ(*parse_real(c.text), c.value) << c.text;
  }
}

TEST(ParseReal, RefusesEverythingElse) {
  for (const char* text : {"", " 1", "1 ", "0,05", "inf", "nan", "0x10", "1e", "1e+", "--1", "1..2",
                           ".", "-", "1e999", "1e-999", "1d3", "5%"}) {
    EXPECT_FALSE(parse_real(text).has_value()) << "'" << text << "'";
  }
}

TEST(ParseInteger, TakesWholeNumbersUpTo2To53Only) {
  const struct {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"3", 3},
      {"3.0", 3},
      {"1e3", 1000},
      {"300e-2", 3},
      {"9007199254740992", kLargestExactInteger},
      {"-9007199254740992", -kLargestExactInteger},
      {"9.007199254740992e15", kLargestExactInteger},
      // not whole, or beyond 2^53, also where the nearest double is whole
      {"2.5", std::nullopt},
      {"3.0000000000000001", std::nullopt},
      {"9007199254740993", std::nullopt},
      {"-9007199254740993", std::nullopt},
      {"9007199254740994", std::nullopt},
      {"1e300", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_integer(c.text), c.value) << c.text;
}

TEST(IsExactDouble, TellsDyadicDecimalsFromTheRest) {
  for (const char* text :
       {"0.5", "-0.375", "3", "1e3", "2.5E-1", "0.0", "+16.5", "9007199254740992",
        "0.000000000000000000000000000000",
        // 2^-27, with 27 decimals: divided by 5^27, the largest power
        // of five with a 64-bit integer
        "0.000000007450580596923828125",
        // trailing zeros are no digits; a zero is exact whatever its exponent
        "1.50000000000000000000000", "0.0e-9223372036854775808", "0e99999999999999999999"}) {
    EXPECT_TRUE(is_exact_double(text)) << text;
  }
  for (const char* text :
       {"0.1", "0.05", "1e-30", "9007199254740993", "1e300", "0.30000000000000000000001", "abc",
        // 5^28 mod 2^64 with 28 decimals: a 64-bit 5^28 would wrap to its digits
        "0.0000000000359414837200037393"}) {
    EXPECT_FALSE(is_exact_double(text)) << text;
  }
}

TEST(DecimalComplement, IsFormedExactly) {
  const struct {
    const char* text;
    const char* complement;
  } cases[] = {{"0.9999999999", "1e-10"},
               {"0.95", "5e-2"},
               {"9.5e-1", "5e-2"},
               {"0.05", "95e-2"},
               {"0.999999999999999", "1e-15"},
               {"0.5000000000000000001", "4999999999999999999e-19"},
               {"0.95000000000000000000000", "5e-2"}};
  for (const auto& c : cases) EXPECT_EQ(decimal_complement(c.text), c.complement) << c.text;
  // Outside (0, 1) (as the double read, too), or more than 19 decimals.
  for (const char* text :
       {"0", "1", "1.5", "-0.5", "0.9999999999999999999", "0.25000000000000000001", "abc"}) {
    EXPECT_FALSE(decimal_complement(text).has_value()) << text;
  }
}

TEST(NotANumber, ExplainsADecimalComma) {
  EXPECT_EQ(not_a_number("alpha", "0,05"),
            "alpha must be a number, got '0,05', with a decimal comma (write 0.05)");
  EXPECT_EQ(not_a_number("x", "1e999"),
            "x must be a number, got '1e999', beyond the range of a double");
  EXPECT_EQ(not_a_number("m", "abc"), "m must be a number, got 'abc'");
}

// Trailing zeros are proven digits and stay; a bare point does not (JSON).
TEST(Significant, PrintsDSignificantDigits) {
  const struct {
    double value;
    int digits;
    const char* text;
  } cases[] = {{0.0000534, 6, "5.34000e-05"},
               {0.30222, 6, "0.302220"},
               {1, 6, "1.00000"},
               {0, 6, "0.00000"},
               {1, 1, "1"},
               {5e-5, 1, "5e-05"},
               {0.94, 1, "0.9"},
               {0.96, 1, "1"},
               {1.4e-100, 3, "1.40e-100"}};
  for (const auto& c : cases) EXPECT_EQ(significant(c.value, c.digits), c.text) << c.value;
}

// ln of 1e-400, of 9.99999996e-401 (which rounds up into the next decade at 6
// digits), of 5.51929387832e-396 and of 1.234565e-500 (a tie at 6 digits).
TEST(SignificantFromLog, RoundsTheDecimalOrDeclines) {
  constexpr double kWidth = 1e-12;
  const struct {
    double log;
    int digits;
    std::optional<std::string> text;
  } cases[] = {{-921.0340371976183, 6, "1.00000e-400"},    {-921.0340372016183, 6, "1.00000e-400"},
               {-921.0340372016183, 9, "9.99999996e-401"}, {-910.1154468941298, 6, "5.51929e-396"},
               {-910.1154468941298, 12, std::nullopt},     {-1151.0818278157099, 6, std::nullopt},
               {-1151.0818278157099, 7, "1.234565e-500"}};
  for (const auto& c : cases) {
    EXPECT_EQ(significant_from_log(c.log - kWidth, c.log + kWidth, c.digits), c.text)
        << c.log << " to " << c.digits;
  }
}

}  // namespace
}  // namespace gcrcrit::cli
