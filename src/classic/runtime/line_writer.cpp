#include "classic/runtime/line_writer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <iostream>
#include <stdexcept>

#include "classic/runtime/run_end.h"

namespace gcrcrit::console {
namespace {

std::ostream* g_console = &std::cout;

std::string asterisks(int width) {
  return std::string(static_cast<std::size_t>(width), '*');
}

std::string right_justified(const std::string& text, int width) {
  if (static_cast<int>(text.size()) > width) return asterisks(width);
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

std::string left_justified(const std::string& text, int width) {
  if (static_cast<int>(text.size()) > width) return asterisks(width);
  return text + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
}

// The value rounded to `decimals` places from its exact binary value, ties to
// even, as digits with a period ("-0.500", "12.0", "3.").
std::string rounded_decimal(double value, int decimals) {
  // The largest double has 309 integer digits; the width bounds the decimals.
  std::array<char, 400> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals);
  std::string text(buffer.data(), result.ptr);
  if (decimals == 0) text += '.';
  return text;
}

// Writes and flushes `text`; a stream that fails ends the run with the write
// error.
void put_or_end(std::ostream& out, std::string_view text) {
  errno = 0;
  out << text;
  out.flush();
  if (!out) run::write_error(errno);
}

}  // namespace

std::string integer_field(std::int32_t value, int width) {
  return right_justified(std::to_string(value), width);
}

std::string fixed_field(double value, int width, int decimals) {
  if (std::isnan(value)) return left_justified(" NaN", width);
  if (std::isinf(value)) return left_justified(value < 0 ? " -Infinity" : " Infinity", width);

  std::string text = rounded_decimal(value, decimals);
  const bool negative = text.front() == '-';
  if (negative) text.erase(0, 1);
  const bool rounded_zero = text.find_first_not_of("0.") == std::string::npos;
  // A zero integer part is written only when the field has room for it.
  const bool zero_integer_part = text.front() == '0' && text[1] == '.';
  if (zero_integer_part) text.erase(0, 1);
  if (negative && !rounded_zero) text.insert(0, 1, '-');

  if (static_cast<int>(text.size()) > width) return asterisks(width);
  if (zero_integer_part && static_cast<int>(text.size()) < width) {
    text.insert(text.find('.'), 1, '0');
  }
  return right_justified(text, width);
}

void write_to(std::ostream& out, Layout layout, std::initializer_list<Value> values) {
  const Value* next = values.begin();
  auto take = [&]() -> const Value& {
    if (next == values.end()) throw std::logic_error("line layout needs more values");
    return *next++;
  };
  std::string line;
  auto emit = [&] {
    line += kLineEnd;
    put_or_end(out, line);
    line.clear();
  };
  for (const Item& item : layout) {
    if (const auto* literal = std::get_if<Literal>(&item)) {
      line += literal->text;
    } else if (const auto* integer = std::get_if<IntegerField>(&item)) {
      line += integer_field(std::get<std::int32_t>(take()), integer->width);
    } else if (const auto* fixed = std::get_if<FixedField>(&item)) {
      line += fixed_field(std::get<double>(take()), fixed->width, fixed->decimals);
    } else {
      emit();
    }
  }
  emit();
}

void write(Layout layout, std::initializer_list<Value> values) {
  write_to(*g_console, layout, values);
}

void write_text(std::string_view text) {
  put_or_end(*g_console, text);
}

OutputRedirect::OutputRedirect(std::ostream& out) : previous_(g_console) {
  g_console = &out;
}
OutputRedirect::~OutputRedirect() {
  g_console = previous_;
}

}  // namespace gcrcrit::console
