#pragma once
// The step-halving search for the critical value, for s of 2 or more, with a hook
// that sees every trial point.  GCRINV instantiates it with an observer that does
// nothing; tests and the validating engine pass one that records.
//
// From the first overshoot on, the search keeps a bracket: the last trial point
// above the target and the last below it.  An overshoot halves the step and moves
// down to the bracket's midpoint; a point below the target moves up by the current
// step.  Every trial point is a multiple of the current step, the step goes down
// to 1/4096, and no more than 25 points are evaluated.

#include <cmath>
#include <cstdint>

#include "classic/gcr/coefficients.h"
#include "classic/gcr/gcr.h"
#include "classic/gcr/no_result.h"

namespace gcrcrit::gcr::search {

// 0.000044 at single precision: how close GCR(x) must come to 1 - alpha.
inline constexpr double kTolerance = double(0.000044f);
// 0.0004 at single precision: an overshoot with a step no larger ends the search.
// The step 1/2048 still exceeds it and 1/4096 does not.
inline constexpr double kMinimumStep = double(0.0004f);
inline constexpr double kStart = 0.0;
inline constexpr double kFirstStep = 0.5;

struct NoObserver {
  void operator()(double /*x*/, double /*probability*/) const {}
};

// observe(x, p) is called once per evaluation of GCR, in order.
template <typename Observer>
double find_critical_value(std::int32_t s, double m, std::int32_t n, double alpha,
                           Observer&& observe) {
  COEFGN(s, m, n);
  if (coefficients_overflowed()) return kNoResult;

  double x = kStart;
  double h = kFirstStep;
  for (;;) {
    const double p = GCR(s, m, n, x);
    observe(x, p);
    // 1 is taken from p before alpha is added: this rounding decides the
    // tolerance test and so the critical values.
    const double d = (p - 1.0) + alpha;
    if (std::fabs(d) - kTolerance <= 0.0) return x;
    if (d > 0.0) {
      if (h - kMinimumStep <= 0.0) return x;
      h = h / 2.0;
      // Only an overshoot at 0 (alpha above 1 + tolerance) could lead below 0.
      if (x - h < 0.0) return 0.0;
      x = x - h;
    } else if (d < 0.0) {
      // Only a point below the target at 1 (alpha below -tolerance) could lead past 1.
      if (x + h > 1.0) return 1.0;
      x = x + h;
    } else {
      return x;  // GCR gave not-a-number
    }
  }
}

}  // namespace gcrcrit::gcr::search
