// Input quoted in diagnostics: one line of plain text, whatever the bytes.

#include "cli/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace gcrcrit::cli {
namespace {

TEST(Quote, EscapesWhatIsNotPrintableAscii) {
  const struct {
    std::string text;
    const char* quoted;
  } cases[] = {
      {"0.05", "'0.05'"},
      {"", "''"},
      {std::string("0.0\0005", 5), "'0.0\\x005'"},  // a NUL no longer cuts the message
      {"\x1B[31m0.05", "'\\x1B[31m0.05'"},  // nor does an escape sequence reach the terminal
      {"a\tb\r\n\x7F", "'a\\x09b\\x0D\\x0A\\x7F'"},
      {"\xC2\xB5", "'\\xC2\\xB5'"},  // bytes of UTF-8 too
      {"C:\\x09", "'C:\\\\x09'"},    // a backslash is doubled, so nothing is ambiguous
  };
  for (const auto& c : cases) EXPECT_EQ(quote(c.text), c.quoted) << c.quoted;
}

TEST(Quote, CutsALongFieldAndTellsItsLength) {
  EXPECT_EQ(quote(std::string(kLongestQuoted, '1')), "'" + std::string(kLongestQuoted, '1') + "'");
  const std::string field = std::string(kLongestQuoted, '1') + std::string(99900, '2');
  EXPECT_EQ(quote(field), "'" + std::string(kLongestQuoted, '1') + "...' (100000 bytes)");
  EXPECT_EQ(printable(field), std::string(kLongestQuoted, '1') + "...");
}

}  // namespace
}  // namespace gcrcrit::cli
