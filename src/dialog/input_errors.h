#pragma once
// The input diagnostics that a malformed number or field ends the run with,
// shared by the free-field reader and the number conversion.

#include "classic/runtime/run_end.h"

namespace gcrcrit::dialog {

[[noreturn]] inline void syntax_error() {
  run::input_diagnostic(run::InputError::kSyntax);
}
[[noreturn]] inline void conversion_error() {
  run::input_diagnostic(run::InputError::kConversion);
}

}  // namespace gcrcrit::dialog
