// libFuzzer target: arbitrary bytes as the standard input of one run of the
// dialog, in process, with the numeric core behind it.  Every way the run ends
// (program stop, input diagnostic, elementary-function stop) comes back as an
// outcome; anything else -- a crash, a sanitizer report, a leak, a hang, a
// printed critical value that is neither -1.30000 nor a number of the unit
// interval -- is a finding.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "classic/runtime/line_writer.h"
#include "dialog/session.h"
#include "printed_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  {
    const gcrcrit::console::OutputRedirect redirect(out);
    // The classic method; the other two have a target of their own, which bounds
    // the number of requests that reach the certified engine.
    static char classic[] = "--classic";
    static char* const arguments[] = {classic};
    gcrcrit::dialog::run_session(arguments, in);
  }
  gcrcrit::fuzz::check_printed_values(out.str());
  return 0;
}
