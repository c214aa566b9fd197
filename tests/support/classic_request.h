#pragma once
// One request of the classic method as the dialog hands it to GCRINV (n
// already truncated to an integer), and its answer with the run-ending stops
// caught, for the tests and benchmarks that time whole requests.

#include <cstdint>
#include <optional>

#include "classic/gcr/gcrinv.h"
#include "classic/runtime/run_end.h"

namespace gcrcrit::support {

struct ClassicRequest {
  std::int32_t s;
  double m;
  std::int32_t n;
  double alpha;
};

// GCRINV's critical value, or nullopt when the request ends the run (an
// elementary-function stop), as the program would take it.  What GCRINV
// writes goes to the console, which the caller redirects.
inline std::optional<double> classic_answer(const ClassicRequest& r) {
  try {
    return gcr::GCRINV(r.s, r.m, r.n, r.alpha);
  } catch (const run::Ended&) {
    return std::nullopt;
  }
}

}  // namespace gcrcrit::support
