#pragma once
// Starts of the critical-value search, and the requests the searches from
// them are tried on.

#include "exact/exact.h"
#include "exact/logit.h"
#include "exact/search_start.h"

namespace gcrcrit::exact::search_cases {

// A start at x, in the logit of x, with the given slope of logit P there.
inline SearchStart start_at(double x, double slope, bool close = true) {
  return {logit_of(x), x, slope, close};
}

struct StartCase {
  Parameters parameters;
  double alpha;
};

inline const StartCase kStartCases[] = {
    {{2, 0.0, 1.0}, 0.05},
    {{3, 2.0, 1000.0}, 0.01},
    {{5, 25.0, 10.0}, 0.1},
    {{4, -0.5, 2.0}, 1e-6},
};

}  // namespace gcrcrit::exact::search_cases
