#pragma once
// Input as diagnostics quote it.
//
// A diagnostic is one line of plain text whatever the input held: every byte
// outside printable ASCII (a NUL, which would cut the message, an escape
// sequence, which would reach the terminal, a byte of another encoding) is
// written as \xHH and a backslash as \\, so that the bytes given can be read
// back from the message; a field longer than kLongestQuoted bytes is cut, and
// its length is told.  Header-only, so that the dialog's command line quotes
// its arguments in the same way.

#include <cstddef>
#include <string>
#include <string_view>

namespace gcrcrit::cli {

inline constexpr std::size_t kLongestQuoted = 100;

// `text` escaped, cut after kLongestQuoted bytes with "..." in place of the rest.
inline std::string printable(std::string_view text) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  const bool cut = text.size() > kLongestQuoted;
  std::string result;
  for (const char c : text.substr(0, kLongestQuoted)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      result += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      result += c;
    } else {
      result += "\\x";
      result += kHexDigits[byte >> 4];
      result += kHexDigits[byte & 0xF];
    }
  }
  if (cut) result += "...";
  return result;
}

// 'text' as printable writes it; a cut text is followed by its length:
// '0.0000...' (100000 bytes).
inline std::string quote(std::string_view text) {
  std::string result(1, '\'');
  result += printable(text);
  result += '\'';
  if (text.size() > kLongestQuoted) result += " (" + std::to_string(text.size()) + " bytes)";
  return result;
}

}  // namespace gcrcrit::cli
