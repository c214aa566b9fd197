// libFuzzer target for the default and the exact method: arbitrary bytes as the
// standard input of one run of the dialog, in process.  The low bit of the first
// byte picks the method (even: the default, validated method; odd: the exact
// one); the bytes, that one included, are the input, so the inputs of the
// transcripts seed it as they stand.  Each request may cost the exact engine a
// whole budget, seconds under the sanitizers, so at most two requests of an
// input are answered and a third ends the run as the program stop does.
//
// Every way the run ends comes back as an outcome; a crash, a sanitizer report,
// a leak or a hang is a finding, and so are a printed critical value that is
// neither -1.30000 nor a number of the unit interval and a run ended by an
// elementary-function stop, which neither method lets a request reach.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "classic/methods/methods.h"
#include "classic/runtime/line_writer.h"
#include "classic/runtime/run_end.h"
#include "dialog/driver.h"
#include "printed_values.h"

namespace {

constexpr int kMostRequests = 2;

gcrcrit::dialog::CriticalValueMethod chosen_method = nullptr;
int requests_left = 0;

double limited_method(std::int32_t s, double m, std::int32_t n, double alpha) {
  if (requests_left == 0) gcrcrit::run::program_stop();
  --requests_left;
  return chosen_method(s, m, n, alpha);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  chosen_method =
      (data[0] & 1) != 0 ? gcrcrit::certified_critical_value : gcrcrit::validated_critical_value;
  requests_left = kMostRequests;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  {
    const gcrcrit::console::OutputRedirect redirect(out);
    try {
      gcrcrit::dialog::run_dialog(in, limited_method);
    } catch (const gcrcrit::run::Ended& ended) {
      if (ended.outcome().status == gcrcrit::run::kElementaryStopStatus) {
        std::fprintf(stderr, "a math stop ended the run:\n%s", ended.outcome().diagnostic.c_str());
        std::abort();
      }
    }
  }
  gcrcrit::fuzz::check_printed_values(out.str());
  return 0;
}
