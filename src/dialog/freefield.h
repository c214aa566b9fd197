#pragma once
// The free-field reader: one read fills a list of integer and real items from
// standard input, in the list-directed style of the classic console dialogs.
//
// Input is read line by line; a carriage return before the line feed belongs to
// the line end, and a line holding only the character 0x1A marks the end of
// input.  Every read starts on a new line.  Values are separated by blanks,
// tabs, line ends and commas, so a read may span several lines.
//  - Null values leave their item unchanged: a comma at the start of a read, a
//    comma after another comma (only blanks, tabs or line ends between them).
//    A comma after a value is the separator that closes it.
//  - A slash ends the read; the item at hand and all later ones keep their values.
//  - r*c stands for r copies of c, r* for r null values; copies are handed out
//    across integer and real items, and those left over are discarded.
//  - T or F, or .T or .F, in either case, begin a truth value: -1 for true, 0 for
//    false; the rest of the word is skipped.
//  - A quoted text is refused; any other word is a number (dialog/number.h).
// Once the last item is filled the read ends; the rest of that line is never
// examined.
//
// Malformed input ends the run with an input diagnostic: 59 for a syntax error
// (also a repeat count that is not a string of digits), 64 for a value that
// cannot be converted (also a quoted text, and a repeat count that is zero,
// signed or above 2147483647), 24 for end of input while a read needs a value.

#include <cstdint>
#include <iosfwd>
#include <span>
#include <variant>

namespace gcrcrit::dialog {

// One quantity that a read may fill: an integer item or a real item.  It is
// written only when the input gives it a value.
using InputItem = std::variant<std::int32_t*, double*>;

void read_free_field(std::istream& in, std::span<const InputItem> items);

}  // namespace gcrcrit::dialog
