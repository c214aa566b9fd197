#include "dialog/session.h"

#include <istream>

#include "dialog/driver.h"

namespace gcrcrit::dialog {

run::Outcome run_session(std::span<char* const> arguments, std::istream& in) {
  // The dialog takes no command-line options yet; options that change how a run
  // goes are decided here, before the dialog starts.
  static_cast<void>(arguments);
  try {
    run_dialog(in);
  } catch (const run::Ended& ended) {
    return ended.outcome();
  }
}

}  // namespace gcrcrit::dialog
