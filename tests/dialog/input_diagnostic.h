#pragma once
// Test helper: the input diagnostic with which a piece of code ends the run, if
// any.

#include <optional>

#include "classic/runtime/run_end.h"

namespace gcrcrit::dialog::testing {

template <typename Code>
std::optional<run::InputError> input_diagnostic_of(Code&& code) {
  try {
    code();
  } catch (const run::Ended& ended) {
    // The exit status is 0xC0000000 plus the error number.
    const auto status = static_cast<unsigned>(ended.outcome().status);
    return static_cast<run::InputError>(status & 0xFFu);
  }
  return std::nullopt;
}

}  // namespace gcrcrit::dialog::testing
