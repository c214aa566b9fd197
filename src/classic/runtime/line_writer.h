#pragma once
// The console line writer.
//
// Every output line of gcrcrit is built from a line layout: an ordered list of
// literal texts, integer fields of width w, fixed-point fields of width w with d
// decimals, and line breaks.  The fields take the values of one write in order.
// Each completed line is written with its line end and flushed at once, so that a
// prompt is visible before the read that follows it; a write that fails ends the
// run with the write error (run_end.h).  A layout that begins with a
// line break first writes an empty line; one that ends with a line break is
// followed by an empty line.
//
// Field rules:
//  - integer field: the decimal digits with a leading minus sign for negative
//    values, right-justified; w asterisks when the text is longer than w.
//  - fixed-point field: the exact binary value rounded to d decimals, ties to the
//    even digit; a rounded zero carries no sign; the integer part 0 is shown only
//    when there is room for it; w asterisks when the text does not fit; NaN and
//    infinities as " NaN", " Infinity", " -Infinity" at the left of the field.

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace gcrcrit::console {

#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

struct Literal {
  std::string_view text;
};
struct IntegerField {
  int width;
};
struct FixedField {
  int width;
  int decimals;  // 0 <= decimals < width
};
struct LineBreak {};

using Item = std::variant<Literal, IntegerField, FixedField, LineBreak>;
using Layout = std::span<const Item>;
using Value = std::variant<std::int32_t, double>;

std::string integer_field(std::int32_t value, int width);
std::string fixed_field(double value, int width, int decimals);

// Writes one layout to `out`.
void write_to(std::ostream& out, Layout layout, std::initializer_list<Value> values = {});

// Writes one layout to the console: standard output, or the stream of the
// innermost OutputRedirect.
void write(Layout layout, std::initializer_list<Value> values = {});

// Writes a text of complete lines (line ends included) to the console and
// flushes it: the texts of --help and --version.
void write_text(std::string_view text);

// Sends console output to another stream while it lives (tests, the fuzzer).
class OutputRedirect {
 public:
  explicit OutputRedirect(std::ostream& out);
  ~OutputRedirect();
  OutputRedirect(const OutputRedirect&) = delete;
  OutputRedirect& operator=(const OutputRedirect&) = delete;

 private:
  std::ostream* previous_;
};

}  // namespace gcrcrit::console
