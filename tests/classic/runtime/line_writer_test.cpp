#include "classic/runtime/line_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>

namespace gcrcrit::console {
namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct IntegerCase {
  std::int32_t value;
  int width;
  const char* expected;
};

TEST(IntegerField, RightJustifiesOrFillsWithAsterisks) {
  const IntegerCase cases[] = {
      {2, 2, " 2"},
      {-9, 2, "-9"},
      {100, 2, "**"},
      {-10, 2, "**"},
      {1, 5, "    1"},
      {0, 5, "    0"},
      {99999, 5, "99999"},
      {100000, 5, "*****"},
      {-2147483647 - 1, 11, "-2147483648"},
      {-2147483647 - 1, 10, "**********"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(integer_field(c.value, c.width), c.expected) << c.value << " in width " << c.width;
  }
}

struct FixedCase {
  double value;
  int width;
  int decimals;
  const char* expected;
};

TEST(FixedField, FollowsTheFieldRules) {
  const FixedCase cases[] = {
      // ordinary values and the leading zero
      {0.0, 5, 1, "  0.0"},
      {0.05, 6, 3, " 0.050"},
      {0.894287109375, 10, 5, "   0.89429"},
      {-1.2999999523162842, 10, 5, "  -1.30000"},
      {0.5, 5, 3, "0.500"},
      {-0.5, 5, 3, "-.500"},
      {0.5, 4, 3, ".500"},
      {-0.5, 4, 3, "****"},
      // exact ties go to the even digit; inexact decimals by their binary value
      {0.25, 5, 1, "  0.2"},
      {0.75, 5, 1, "  0.8"},
      {0.015625, 10, 5, "   0.01562"},
      {0.046875, 10, 5, "   0.04688"},
      {0.0005, 6, 3, " 0.001"},
      {1.0005, 6, 3, " 1.000"},
      {0.9999951, 10, 5, "   1.00000"},
      // a rounded zero carries no sign
      {-0.0, 5, 1, "  0.0"},
      {-0.000001, 10, 5, "   0.00000"},
      {-0.04, 5, 1, "  0.0"},
      // too wide for the field
      {1000.0, 5, 1, "*****"},
      {999.94, 5, 1, "999.9"},
      {999.96, 5, 1, "*****"},
      {12345.678, 10, 5, "**********"},
      {1e308, 10, 5, "**********"},
      {-3.0, 8, 3, "  -3.000"},
      // no decimals: the period stands all the same
      {7.0, 3, 0, " 7."},
      {0.2, 3, 0, " 0."},
      // not-a-number and infinities stand at the left of the field
      {kNaN, 10, 5, " NaN      "},
      {kInf, 10, 5, " Infinity "},
      {-kInf, 10, 5, " -Infinity"},
      {kInf, 8, 3, "********"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fixed_field(c.value, c.width, c.decimals), c.expected)
        << c.value << " in width " << c.width << " with " << c.decimals << " decimals";
  }
}

std::string written(Layout layout, std::initializer_list<Value> values = {}) {
  std::ostringstream out;
  write_to(out, layout, values);
  return out.str();
}

TEST(LineWriter, WritesOneLinePerBreakPlusTheLastEvenWhenEmpty) {
  const std::string eol(kLineEnd);
  constexpr std::array<Item, 2> trailing = {Literal{" text"}, LineBreak{}};
  constexpr std::array<Item, 2> leading = {LineBreak{}, Literal{" text"}};
  EXPECT_EQ(written(trailing), " text" + eol + eol);
  EXPECT_EQ(written(leading), eol + " text" + eol);
}

TEST(LineWriter, FieldsTakeTheValuesInOrder) {
  constexpr std::array<Item, 4> layout = {Literal{" S ="}, IntegerField{3}, Literal{", x ="},
                                          FixedField{8, 3}};
  EXPECT_EQ(written(layout, {std::int32_t{12}, 0.25}),
            " S = 12, x =   0.250" + std::string(kLineEnd));
}

TEST(LineWriter, ConsoleOutputCanBeRedirected) {
  constexpr std::array<Item, 1> layout = {Literal{" hello"}};
  std::ostringstream out;
  {
    OutputRedirect redirect(out);
    write(layout);
  }
  EXPECT_EQ(out.str(), " hello" + std::string(kLineEnd));
}

}  // namespace
}  // namespace gcrcrit::console
