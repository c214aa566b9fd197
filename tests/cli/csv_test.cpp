// The --input reader: what it accepts, and the row it names when it refuses.

#include "cli/csv.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <ios>
#include <new>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <system_error>
#include <utility>

namespace gcrcrit::cli {
namespace {

CsvTable read(const std::string& text) {
  std::istringstream in(text);
  return read_csv(in, "standard input");
}

TEST(ReadCsv, TakesQuotesBlanksCrLfEmptyLinesAndAByteOrderMark) {
  const CsvTable table =
      read("\xEF\xBB\xBFs, m ,n,alpha\r\n\n2,0,1,0.05\r\n \"3\",\"1\",10,\"0.01\"\n");
  EXPECT_EQ(table.header, (std::vector<std::string>{"s", "m", "n", "alpha"}));
  ASSERT_EQ(table.rows.size(), 2U);
  EXPECT_EQ(table.rows[0].row, 3U);  // lines of the file, the header being row 1
  EXPECT_EQ(table.rows[1].row, 4U);
  EXPECT_EQ(table.rows[1].fields, (std::vector<std::string>{"3", "1", "10", "0.01"}));
}

TEST(ReadCsv, KeepsEmptyFieldsAndDoubledQuotes) {
  const CsvTable table = read("a,b\n,\"x\"\"y\"\n");
  EXPECT_EQ(table.rows[0].fields, (std::vector<std::string>{"", "x\"y"}));
}

TEST(ReadCsv, RefusesMalformedFilesNamingTheRow) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "standard input has no header line naming its columns"},
      {"s,m,n\n2,0\n", "row 2 has no field for the column 'n' (2 fields, the header names 3)"},
      {"s,m\n2,0,1\n", "row 2 has an extra field '1' (3 fields, the header names 2)"},
      {"s,s\n", "the header of standard input names the column 's' twice"},
      {"s,,n\n", "the header of standard input has an empty column name"},
      {"a\n\"open\n", "a quoted field is not closed (row 2)"},
      {"a\n\"x\"y\n", "text after a quoted field (row 2)"},
      {"s;m;n\n",
       "the header of standard input is one column; separate the fields with commas, "
       "not semicolons"},
  };
  for (const auto& c : cases) {
    try {
      read(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const InputRefused& refusal) {
      EXPECT_STREQ(refusal.what(), c.message);
    }
  }
}

TEST(ReadCsv, QuotesFieldsAsPlainText) {
  try {
    read("s,m\n2,0,\x1B[2J\n");
    ADD_FAILURE() << "accepted";
  } catch (const InputRefused& refusal) {
    EXPECT_STREQ(refusal.what(),
                 "row 2 has an extra field '\\x1B[2J' (3 fields, the header names 2)");
  }
}

// A line without end; the reader is refused, failing the test, beyond twice
// the longest line.
class EndlessLine : public std::streambuf {
 protected:
  int_type underflow() override {
    if (given_ > 2 * piece_.size() + (std::size_t{2} << 20)) {
      throw std::runtime_error("the reader asked for more");
    }
    given_ += piece_.size();
    piece_.fill('0');
    setg(piece_.data(), piece_.data(), piece_.data() + piece_.size());
    return traits_type::to_int_type('0');
  }

 private:
  std::array<char, 4096> piece_{};
  std::size_t given_ = 0;
};

// Fails at once with `Failure`, as a device or the allocator may.
template <class Failure>
class FailingBuffer : public std::streambuf {
 public:
  explicit FailingBuffer(Failure failure) : failure_(std::move(failure)) {}

 protected:
  int_type underflow() override { throw failure_; }

 private:
  Failure failure_;
};

TEST(ReadCsv, RefusesAnEndlessLineNamingItsRow) {
  EndlessLine buffer;
  std::istream in(&buffer);
  try {
    read_csv(in, "'/dev/zero'");
    ADD_FAILURE() << "accepted";
  } catch (const InputRefused& refusal) {
    EXPECT_STREQ(refusal.what(), "row 1 of '/dev/zero' is longer than 1048576 bytes");
  }
}

TEST(ReadCsv, TellsAReadErrorFromMemoryExhausted) {
  FailingBuffer read_error(
      std::ios_base::failure("read", std::error_code(EISDIR, std::system_category())));
  std::istream directory(&read_error);
  try {
    read_csv(directory, "'/'");
    ADD_FAILURE() << "accepted";
  } catch (const InputRefused& refusal) {
    EXPECT_STREQ(refusal.what(), "cannot read '/': Is a directory");
  }
  FailingBuffer no_memory{std::bad_alloc()};
  std::istream in(&no_memory);
  EXPECT_THROW(read_csv(in, "standard input"), std::bad_alloc);
}

}  // namespace
}  // namespace gcrcrit::cli
