#pragma once
// One run of the program: the command line, then the dialog on `in`, until the run
// ends.  Returns how it ended (exit status and the text for standard error); the
// console output has been written by then.  Memory exhausted in C++ code
// (std::bad_alloc) ends the run with the out-of-memory outcome.

#include <iosfwd>
#include <span>

#include "classic/runtime/run_end.h"

namespace gcrcrit::dialog {

run::Outcome run_session(std::span<char* const> arguments, std::istream& in);

}  // namespace gcrcrit::dialog
