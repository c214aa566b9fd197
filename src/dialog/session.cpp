#include "dialog/session.h"

#include <istream>

namespace gcrcrit::dialog {

run::Outcome run_session(std::span<char* const> /*arguments*/, std::istream& /*in*/) {
  try {
    run::program_stop();
  } catch (const run::Ended& ended) {
    return ended.outcome();
  }
}

}  // namespace gcrcrit::dialog
