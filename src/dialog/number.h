#pragma once
// The numbers of free-field input: their syntax and their conversion.
//
// A number is an optional sign, decimal digits with at most one period, and an
// optional exponent: one of the letters D, E or Q (either case) followed by an
// optionally signed integer, or a sign directly after the digits ("1.5-3" is
// 0.0015, "1+5" is 100000).  A letter that ends the number is the exponent 0
// ("5e" is 5.0).
//
// Syntax errors (any character other than digits, signs, the period and the
// exponent letters; two signs in a row; a second period; a second exponent
// letter, or one with no digit since the start or the last sign; no digit at
// all; a last character that is a sign) end the run with input error 59.  A text
// made of the allowed characters that is not a number of the form above, or a
// value that does not fit the item, ends it with input error 64.
//
// Reals are rounded to the nearest double by the standard library's correctly
// rounded conversion, whatever the number of digits; subnormal values stay
// subnormal, values below the subnormal range become a zero of the number's
// sign, and values beyond the double range are a conversion error.

#include <cstdint>
#include <string_view>

namespace gcrcrit::dialog {

// The value of a number for an integer item.  A number without a period and an
// exponent letter must be an optionally signed integer in -2147483648 ...
// 2147483647; any other number is read as a real and truncated toward zero, and
// the truncated value must lie in that range.
std::int32_t integer_value(std::string_view text);

// The value of a number for a real item.
double real_value(std::string_view text);

}  // namespace gcrcrit::dialog
