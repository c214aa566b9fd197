#pragma once
// Internal to the probability library: what BDTR and CDTR share (the smallest
// shape they accept, their log-gamma function, the rules for the density they
// report and for settling a computed probability) and the value that BDTR, CDTR
// and PROBF return for a failed evaluation.  Approximations can leave a
// probability slightly outside [0, 1] or a rounding error away from 0 or 1; BDTR
// and CDTR then return the exact end.

#include <cmath>
#include <cstdint>

#include "classic/probability/loggamma.h"
#include "classic/runtime/elementary.h"

namespace gcrcrit::probability::detail {

// Single-precision tolerances shared by BDTR and CDTR.
// A probability, a point of the unit interval or a chi-square point this close to
// an end is that end; a beta shape this close to 1 is 1.
inline constexpr double kEndTolerance = double(1e-8f);
inline constexpr double kRangeTolerance = double(1e-7f);   // probability outside [0, 1]
inline constexpr double kInvalidResult = double(1e35f);    // P for a failed evaluation
inline constexpr double kInvalidInput = double(-1e35f);    // P and D for rejected arguments
inline constexpr double kInfiniteDensity = double(1e35f);  // D infinite or overflowing
// The smallest beta shape parameter and chi-square degrees of freedom accepted.
inline constexpr double kSmallestShape = double(0.49999f);
// exp is evaluated only for exponents above -168; below, the term counts as 0.
inline constexpr double kExponentLimit = 168.0;

// ln Gamma from DLGAM; the error indicator is never read, because the admissible
// parameters of BDTR and CDTR keep every argument inside its working range.
inline constexpr auto log_gamma = ALGAMI;

// The density from its logarithm, rounded to single precision; 1e35 above the
// exponent limit and 0 below its negative.  (Admissible arguments of BDTR and
// CDTR keep the logarithm of the density below about 15.)
inline double density_from_log(double log_density) {
  if (log_density > kExponentLimit) return kInfiniteDensity;
  if (log_density > -kExponentLimit) return math::to_single(math::exp(log_density));
  return 0.0;
}

// A probability within 1e-8 of 0 or 1 becomes that end exactly.
inline void snap_to_ends(double& p) {
  if (p <= kEndTolerance) {
    p = 0.0;
  } else if (1.0 - p <= kEndTolerance) {
    p = 1.0;
  }
}

// A probability outside [0, 1] by at most 1e-7 is set to the end it passed;
// further out it is a failure: P = 1e35 with `failure_code`.  Inside [0, 1] it
// is snapped to the ends.  The indicator is 0 on every other path.
inline void settle_probability(double& p, std::int32_t& error, std::int32_t failure_code) {
  if (p < 0.0) {
    if (std::fabs(p) > kRangeTolerance) {
      error = failure_code;
      p = kInvalidResult;
      return;
    }
    p = 0.0;
    error = 0;
    return;
  }
  if (1.0 - p < 0.0) {
    if (std::fabs(1.0 - p) > kRangeTolerance) {
      error = failure_code;
      p = kInvalidResult;
      return;
    }
    p = 1.0;
    error = 0;
    return;
  }
  snap_to_ends(p);
  error = 0;
}

}  // namespace gcrcrit::probability::detail
