// libFuzzer target: arbitrary bytes as the standard input of one run of the
// dialog, in process, with the numeric core behind it.  Every way the run ends
// (program stop, input diagnostic, elementary-function stop) comes back as an
// outcome; anything else -- a crash, a sanitizer report, a leak, a hang -- is a
// finding.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "dialog/session.h"
#include "runtime/line_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  gcrcrit::console::OutputRedirect redirect(out);
  // The classic method: the certified engine has budgets of seconds per request,
  // which would drown the fuzzer's own time-out.
  static char classic[] = "--classic";
  static char* const arguments[] = {classic};
  gcrcrit::dialog::run_session(arguments, in);
  return 0;
}
