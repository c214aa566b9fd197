#pragma once
// Numbers as the library's messages show them.

#include <charconv>
#include <string>

namespace gcrcrit::library {

// The shortest text that reads back as the same double ("0.1", "1e+300",
// "nan", "-inf").
inline std::string shown(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace gcrcrit::library
