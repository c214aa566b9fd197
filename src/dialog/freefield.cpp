#include "dialog/freefield.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ios>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "classic/runtime/run_end.h"
#include "dialog/input_errors.h"
#include "dialog/number.h"

namespace gcrcrit::dialog {
namespace {

// A line holding only this character ends the input, as on consoles that mark
// the end of a typed file with Ctrl-Z.
constexpr char kEndOfInputMark = '\x1A';

// Characters that end a word; a line end ends it as well.
constexpr std::string_view kWordEnds = " \t,/";
constexpr std::string_view kBlanks = " \t";

[[noreturn]] void end_of_file() {
  run::input_diagnostic(run::InputError::kEndOfFile);
}

// Sets a stream to throw when it goes bad, for as long as it lives, so that a
// read error or an allocation failure inside the stream arrives as the exception
// that caused it rather than as a state indistinguishable from the end of input.
class ThrowWhenBad {
 public:
  explicit ThrowWhenBad(std::istream& in) : in_(in), mask_(in.exceptions()) {
    in_.exceptions(mask_ | std::ios::badbit);
  }
  ~ThrowWhenBad() { in_.exceptions(mask_); }
  ThrowWhenBad(const ThrowWhenBad&) = delete;
  ThrowWhenBad& operator=(const ThrowWhenBad&) = delete;

 private:
  std::istream& in_;
  std::ios::iostate mask_;
};

// A line of 256 MiB holds any request; the dialog reads no longer one.
constexpr std::size_t kLongestLine = std::size_t{1} << 28;
constexpr std::size_t kPieceSize = 4096;

// The lines of the input, without their line ends.
class LineSource {
 public:
  explicit LineSource(std::istream& in) : in_(in) {}

  // Replaces `line` by the next line; false at the end of input.  A read error
  // ends the run with its own diagnostic; an allocation failure propagates as
  // std::bad_alloc.
  bool next(std::string& line) {
    if (!read_line(line)) return false;
    // A carriage return before the line feed, or before the end of the input,
    // belongs to the line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line != std::string_view(&kEndOfInputMark, 1);
  }

 private:
  bool read_line(std::string& line) {
    try {
      const ThrowWhenBad guard(in_);
      return read_bounded_line(line);
    } catch (const std::ios_base::failure& failure) {
      run::read_error(failure.code());
    }
  }

  // std::getline, in pieces, up to kLongestLine characters: an endless line
  // (a device, a file without line ends) ends the run as memory exhausted
  // would, without taking all the memory first.
  bool read_bounded_line(std::string& line) {
    line.clear();
    bool extracted = false;
    std::array<char, kPieceSize> piece;  // filled by each getline before it is read
    for (;;) {
      in_.getline(piece.data(), static_cast<std::streamsize>(piece.size()));
      const auto count = static_cast<std::size_t>(in_.gcount());
      extracted = extracted || count > 0;
      const bool piece_full = in_.fail() && !in_.eof();
      // Without the end of input, the line feed was extracted and counted.
      const std::size_t kept = piece_full || in_.eof() ? count : count - 1;
      if (line.size() + kept > kLongestLine) run::end(run::out_of_memory_outcome());
      line.append(piece.data(), kept);
      if (!piece_full) return extracted;
      in_.clear();
    }
  }

  std::istream& in_;
};

// A value of the input: a truth value, or the text of a number, converted only
// when an item takes it, because its conversion depends on the kind of item.
using Value = std::variant<bool, std::string_view>;

// What one word of the input hands out: `count` copies of a value, or of a null
// value when `value` is empty.
struct Entry {
  std::int32_t count = 0;
  std::optional<Value> value;
};

bool is_truth_letter(char c) {
  return c == 'T' || c == 't' || c == 'F' || c == 'f';
}

bool is_truth_value(std::string_view word) {
  return is_truth_letter(word[0]) ||
         (word.size() > 1 && word[0] == '.' && is_truth_letter(word[1]));
}

bool is_quoted_text(std::string_view word) {
  return word[0] == '\'' || word[0] == '"';
}

// The value of a non-empty word that is not a repeat.
Value value_of(std::string_view word) {
  if (is_truth_value(word)) {
    const char letter = word[0] == '.' ? word[1] : word[0];
    return letter == 'T' || letter == 't';
  }
  if (is_quoted_text(word)) conversion_error();
  return word;
}

// The count r of a repeat r*c: a string of decimal digits, 1 ... 2147483647.
std::int32_t repeat_count(std::string_view text) {
  const bool has_sign = !text.empty() && (text[0] == '+' || text[0] == '-');
  const std::string_view digits = text.substr(has_sign ? 1 : 0);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    syntax_error();
  }
  if (has_sign) conversion_error();
  std::int32_t count = 0;
  const char* const end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, count);
  if (error != std::errc{} || stop != end || count == 0) conversion_error();
  return count;
}

Entry entry_of(std::string_view word) {
  const std::size_t star = word.find('*');
  if (is_truth_value(word) || is_quoted_text(word) || star == std::string_view::npos) {
    return Entry{1, value_of(word)};
  }
  const std::int32_t count = repeat_count(word.substr(0, star));
  const std::string_view repeated = word.substr(star + 1);
  if (repeated.empty()) return Entry{count, std::nullopt};
  return Entry{count, value_of(repeated)};
}

std::int32_t integer_of(const Value& value) {
  if (const bool* truth = std::get_if<bool>(&value)) return *truth ? -1 : 0;
  return integer_value(std::get<std::string_view>(value));
}

double real_of(const Value& value) {
  if (const bool* truth = std::get_if<bool>(&value)) return *truth ? -1.0 : 0.0;
  return real_value(std::get<std::string_view>(value));
}

void store(const InputItem& item, const Value& value) {
  if (std::int32_t* const* integer = std::get_if<std::int32_t*>(&item)) {
    **integer = integer_of(value);
  } else {
    *std::get<double*>(item) = real_of(value);
  }
}

// One read: the current line, the position in it, and whether a comma has been
// consumed since the last value.
class Read {
 public:
  explicit Read(std::istream& in) : lines_(in) {}

  void fill(std::span<const InputItem> items) {
    if (!lines_.next(line_)) end_of_file();
    // The copies of a repeat are views into the current line; no new line is
    // read while copies are left.
    Entry pending;
    for (const InputItem& item : items) {
      if (pending.count == 0) {
        const Token token = next_token();
        if (token.kind == Token::kSlash) return;
        pending = token.kind == Token::kNull ? Entry{1, std::nullopt} : entry_of(token.word);
      }
      --pending.count;
      if (pending.value) store(item, *pending.value);
    }
  }

 private:
  struct Token {
    enum Kind { kNull, kSlash, kWord } kind;
    std::string_view word;
  };

  // The next null value, slash or word, reading further lines as needed.
  Token next_token() {
    for (;;) {
      pos_ = line_.find_first_not_of(kBlanks, pos_);
      if (pos_ == std::string::npos) {
        // Line ends separate like blanks: they give no null value of their own.
        if (!lines_.next(line_)) end_of_file();
        pos_ = 0;
        continue;
      }
      const char c = line_[pos_];
      if (c == ',') {
        ++pos_;
        // The first comma after a value closes it; any further one is a null value.
        if (comma_since_value_) return Token{Token::kNull, {}};
        comma_since_value_ = true;
        continue;
      }
      if (c == '/') return Token{Token::kSlash, {}};
      comma_since_value_ = false;
      const std::size_t end = std::min(line_.find_first_of(kWordEnds, pos_), line_.size());
      const std::string_view word = std::string_view(line_).substr(pos_, end - pos_);
      pos_ = end;
      return Token{Token::kWord, word};
    }
  }

  LineSource lines_;
  std::string line_;
  std::size_t pos_ = 0;
  // At the start of a read a comma is already a null value for the first item.
  bool comma_since_value_ = true;
};

}  // namespace

void read_free_field(std::istream& in, std::span<const InputItem> items) {
  Read(in).fill(items);
}

}  // namespace gcrcrit::dialog
