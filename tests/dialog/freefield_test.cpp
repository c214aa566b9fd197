#include "dialog/freefield.h"
#include "dialog/request.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <ios>
#include <new>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <system_error>
#include <utility>

#include "input_diagnostic.h"

namespace gcrcrit::dialog {

// Requests compared bit for bit, so that the sign of a zero counts.
bool operator==(const Request& a, const Request& b) {
  return a.s == b.s && std::bit_cast<std::uint64_t>(a.m) == std::bit_cast<std::uint64_t>(b.m) &&
         std::bit_cast<std::uint64_t>(a.n) == std::bit_cast<std::uint64_t>(b.n) &&
         std::bit_cast<std::uint64_t>(a.alpha) == std::bit_cast<std::uint64_t>(b.alpha);
}

std::ostream& operator<<(std::ostream& out, const Request& r) {
  return out << "{" << r.s << ", " << r.m << ", " << r.n << ", " << r.alpha << "}";
}

namespace {

using run::InputError;
using testing::input_diagnostic_of;

Request read_request(const std::string& text, Request request = {}) {
  std::istringstream in(text);
  read_request(in, request);
  return request;
}

// Values left by an earlier request, to show which items a read leaves alone.
constexpr Request kEarlier{7, 7.5, 8.5, 0.25};

TEST(FreeFieldReader, FillsTheItems) {
  const Request worked{2, 0.0, 1.0, 0.05};
  const struct {
    const char* input;
    Request expected;
  } cases[] = {
      // separators: blanks, tabs, commas, line ends, empty lines
      {"2 0 1 0.05\n", worked},
      {"2,0,1,0.05\n", worked},
      {"2 , 0 , 1 , .05\n", worked},
      {"\t2\t0 \t1\t\t0.05", worked},
      {"2\n\n0\n   \n\t\n1\n0.05\n", worked},
      {"2 0 1 0.05\r\n", worked},
      {"\r\n2 0\r\n1 0.05\r\n", worked},
      {"2 0 1 0.05\r", worked},
      {"2 0\r\n1 0.05\r", worked},
      // nothing after the last value is examined
      {"2,0,1,0.05 9 9 9\n", worked},
      {"2 0 1 0.05 abc 1.2.3 'x' (\n", worked},
      {"2 0 1 0.05/ abc\n", worked},
      {"2 0 1 0.05,,,\n", worked},
      // truth values
      {"T 0 1 F\n", {-1, 0.0, 1.0, 0.0}},
      {".TRUE. t .false. True\n", {-1, -1.0, 0.0, -1.0}},
      {"f,Txyz*3,.t.,.Fx\n", {0, -1.0, -1.0, 0.0}},
      // repeats, handed out across integer and real items
      {"2*3 1 0.05\n", {3, 3.0, 1.0, 0.05}},
      {"4*1.5\n", {1, 1.5, 1.5, 1.5}},
      {"2*T 1 .05\n", {-1, -1.0, 1.0, 0.05}},
      {"1*2,0,1 9*0.05 1.2.3\n", worked},
      {"0002*2 1 0.05\n", {2, 2.0, 1.0, 0.05}},
      {"2147483647*2\n", {2, 2.0, 2.0, 2.0}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_request(c.input), c.expected) << c.input;
}

TEST(FreeFieldReader, NullValuesAndSlashKeepEarlierValues) {
  const struct {
    const char* input;
    Request expected;
  } cases[] = {
      {"2,,1,0.05\n", {2, 7.5, 1.0, 0.05}},
      {",0,1,0.05\n", {7, 0.0, 1.0, 0.05}},
      {" , 0,1,0.05\n", {7, 0.0, 1.0, 0.05}},
      {",,,,\n", kEarlier},
      {"2, ,\t,0.05\n", {2, 7.5, 8.5, 0.05}},
      // the slash ends the read at once
      {"2,0,1/\n", {2, 0.0, 1.0, 0.25}},
      {"/\n", kEarlier},
      {"3/\n", {3, 7.5, 8.5, 0.25}},
      {"3 /\n", {3, 7.5, 8.5, 0.25}},
      {"2,0,/\n", {2, 0.0, 8.5, 0.25}},
      {"2,\n/\n", {2, 7.5, 8.5, 0.25}},
      // a line end gives no null value; a comma after a line ending in a comma does
      {"2,0,\n,0.05\n", {2, 0.0, 8.5, 0.05}},
      {"2,0\n,1,0.05\n", {2, 0.0, 1.0, 0.05}},
      {"2,0,1,\n0.05\n", {2, 0.0, 1.0, 0.05}},
      {"2,0,1\n\n,\n0.05\n", {2, 0.0, 1.0, 0.05}},
      // r* gives r null values and takes the comma after it as its separator
      {"2 3*\n", {2, 7.5, 8.5, 0.25}},
      {"2 3*,0.05\n", {2, 7.5, 8.5, 0.25}},
      {"2 2*, 0.05\n", {2, 7.5, 8.5, 0.05}},
      {"2 2*,,0.05\n", {2, 7.5, 8.5, 0.25}},
      {"2*,0,0.05\n", {7, 7.5, 0.0, 0.05}},
      {"2 2*/\n", {2, 7.5, 8.5, 0.25}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_request(c.input, kEarlier), c.expected) << c.input;
}

TEST(FreeFieldReader, EveryReadStartsOnANewLineAndReadsNoFurther) {
  std::istringstream in("2,0,1,0.05 9 9 9\n3 1,\n2 0.1 9\nrest\n");
  Request request;
  read_request(in, request);
  EXPECT_EQ(request, (Request{2, 0.0, 1.0, 0.05}));
  read_request(in, request);
  EXPECT_EQ(request, (Request{3, 1.0, 2.0, 0.1}));
  // A read that is complete at a line end does not look at the next line, so a
  // person at a terminal is not kept waiting.
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "rest");
}

TEST(FreeFieldReader, Diagnostics) {
  constexpr auto kEndOfFile = InputError::kEndOfFile;
  constexpr auto kSyntax = InputError::kSyntax;
  constexpr auto kConversion = InputError::kConversion;
  const struct {
    const char* input;
    InputError expected;
  } cases[] = {
      // end of input: at the start of a read, within a request, by the 0x1A line
      {"", kEndOfFile},
      {"\n\n", kEndOfFile},
      {"2 0\n", kEndOfFile},
      {"2 0 1,\n", kEndOfFile},
      {",,,\n", kEndOfFile},
      {"2 0\n\x1A\n2 0 1 0.05\n", kEndOfFile},
      {"2 0\n\x1A\r\n", kEndOfFile},
      {"2 0\n\x1A\r", kEndOfFile},
      {"\x1A", kEndOfFile},
      {"\x1A\n2 0 1 0.05\n", kEndOfFile},
      // values that break the syntax of a number
      {"2 0 1 0.05abc\n", kSyntax},
      {"abc 0 1 0.05\n", kSyntax},
      {"(2,0) 1 0.05\n", kSyntax},
      {"2\x0B 0 1 0.05\n", kSyntax},
      // a carriage return belongs to the line end only before a line feed or at
      // the end of the input
      {"2\r0 1 0.05\n", kSyntax},
      {"2 0 1\r\r\n0.05\n", kSyntax},
      {"2 0 1 \x1A\n", kSyntax},
      {"*2 0 1 0.05\n", kSyntax},
      {"x*2 0 1 0.05\n", kSyntax},
      {"1.5*2 0 1 0.05\n", kSyntax},
      {"2*3*4 1 0.05\n", kSyntax},
      // values that cannot be converted
      {"2147483648 0 1 0.05\n", kConversion},
      {"1+2 0 1 0.05\n", kConversion},
      {"2 1e400 1 0.05\n", kConversion},
      {"'2' 0 1 0.05\n", kConversion},
      {"2 \"0\" 1 0.05\n", kConversion},
      {"2*'a' 1 0.05\n", kConversion},
      {"0*2 0 1 0.05\n", kConversion},
      {"+2*2 1 0.05\n", kConversion},
      {"-2*2 1 0.05\n", kConversion},
      {"2147483648*2\n", kConversion},
      {"2*2147483648.5 1 0.05\n", kConversion},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(input_diagnostic_of([&] { read_request(c.input); }), c.expected) << c.input;
  }
}

// A stream buffer whose reads fail after `good` characters, with `failure`
// thrown as a file's buffer throws it.
template <typename Failure>
class FailingBuffer : public std::streambuf {
 public:
  FailingBuffer(std::string good, Failure failure)
      : good_(std::move(good)), failure_(std::move(failure)) {
    setg(good_.data(), good_.data(), good_.data() + good_.size());
  }

 private:
  int_type underflow() override { throw failure_; }

  std::string good_;
  Failure failure_;
};

TEST(FreeFieldReader, ReadFailuresAreNotTheEndOfInput) {
  // A read error ends the run with its cause, within a request or at its start.
  const std::ios_base::failure read_error("read", std::error_code(EIO, std::generic_category()));
  for (const char* good : {"", "2 0\n", "2 0 1"}) {
    FailingBuffer buffer(good, read_error);
    std::istream in(&buffer);
    Request request;
    try {
      read_request(in, request);
      ADD_FAILURE() << "no diagnostic after \"" << good << "\"";
    } catch (const run::Ended& ended) {
      EXPECT_EQ(ended.outcome().status, 74);
      EXPECT_EQ(ended.outcome().diagnostic,
                "gcrcrit: error reading standard input: Input/output error\n");
    }
    EXPECT_EQ(in.exceptions(), std::ios::goodbit) << "the exception mask is restored";
  }
  // Memory exhausted inside the stream reaches the caller as itself.
  FailingBuffer buffer("2 0 1", std::bad_alloc());
  std::istream in(&buffer);
  Request request;
  EXPECT_THROW(read_request(in, request), std::bad_alloc);
}

TEST(FreeFieldReader, LinesOfMegabytes) {
  const std::string blanks(4'000'000, ' ');
  const std::string zeros(4'000'000, '0');
  const std::string line = blanks + zeros + "3" + blanks + "0." + zeros + "25e4000001 " + zeros +
                           "1.5,,\t" + blanks + "nothing here is read";
  EXPECT_EQ(read_request(line + "\n", kEarlier), (Request{3, 2.5, 1.5, 0.25}));
}

// Digits without end, as from a device; it gives up, failing the test, after
// twice the longest line the reader takes.
class EndlessLine : public std::streambuf {
 protected:
  int_type underflow() override {
    if (given_ >= kGiveUpAfter) throw std::runtime_error("the reader asked for more");
    given_ += piece_.size();
    setg(piece_.data(), piece_.data(), piece_.data() + piece_.size());
    return traits_type::to_int_type('0');
  }

 private:
  static constexpr std::size_t kGiveUpAfter = std::size_t{1} << 29;
  std::array<char, 65536> piece_ = [] {
    std::array<char, 65536> digits{};
    digits.fill('0');
    return digits;
  }();
  std::size_t given_ = 0;
};

TEST(FreeFieldReader, AnEndlessLineEndsTheRunAsMemoryExhausted) {
  EndlessLine buffer;
  std::istream in(&buffer);
  Request request;
  try {
    read_request(in, request);
    ADD_FAILURE() << "the endless line was read";
  } catch (const run::Ended& ended) {
    EXPECT_EQ(ended.outcome().status, 71);
    EXPECT_EQ(ended.outcome().diagnostic, "gcrcrit: out of memory\n");
  }
}

}  // namespace
}  // namespace gcrcrit::dialog
