#pragma once
// Numbers as scripts write them, read strictly.
//
// A number is an optional sign, decimal digits with at most one decimal point,
// and an optional exponent (1e-5, 2.5E3): what C, Python and R print.  Blanks,
// a decimal comma, hexadecimal, inf and nan are refused, and so is a value a
// double cannot hold (1e999, 1e-999).  The double read is the one nearest the
// decimal.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gcrcrit::cli {

std::optional<double> parse_real(std::string_view text);

// 2^53: every whole number up to it is a double.
inline constexpr std::int64_t kLargestExactInteger = std::int64_t{1} << 53;

// A whole number (3, 3.0, 3e2) of magnitude at most kLargestExactInteger,
// written exactly: 9007199254740993 and 3.0000000000000001 are refused,
// although their nearest doubles are whole.
std::optional<std::int64_t> parse_integer(std::string_view text);

// Whether the decimal `text` (a number as parse_real reads it) is exactly
// the double it is read as: 0.5, 0.375, 3, 1e3 are; 0.1 and 1e-30 are not.
bool is_exact_double(std::string_view text);

// 1 - d for the decimal d of `text` strictly between 0 and 1, formed exactly
// in decimal and written as a decimal ("0.9999999999" gives "1e-10"), so
// that 1 - 0.9999999999 is read as the double nearest 1e-10, not computed
// from the double nearest 0.9999999999.  Nothing when d has more than 19
// significant digits or more than 19 decimals.
std::optional<std::string> decimal_complement(std::string_view text);

// "NAME must be a number, got 'TEXT'", with the reason when there is a telling
// one (a decimal comma, a value beyond the range of a double).
std::string not_a_number(std::string_view name, std::string_view text);

// The shortest decimal that reads back as `value` (0.05, -0.5, 1e-300).
std::string shortest(double value);

}  // namespace gcrcrit::cli
