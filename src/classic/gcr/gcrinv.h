#pragma once
// GCRINV: the critical value of the greatest characteristic root.
//
// SYNOPSIS
//   double GCRINV(std::int32_t s, double m, std::int32_t n, double alpha);
//   double beta_critical_value(double m, std::int32_t n, double alpha);
//   double series_critical_value(std::int32_t s, double m, std::int32_t n, double alpha);
//
// DESCRIPTION
//   The point x of the unit interval at which the distribution function of the
//   GCR for s roots and parameters m and n reaches 1 - alpha.  Routes by s:
//    - s = 1: the greatest root is a beta variable with parameters m + 1 and
//      n + 1, so x = y / (y + 1) with y = F(2m+2, 2n+2, alpha) (2m+2)/(2n+2), F
//      the upper alpha point of the F distribution (beta_critical_value).
//      Where y overflows to an infinity the result is 1, its limit.
//    - s of 2 or more: COEFGN fills the coefficient table once, then a
//      step-halving search from 0 with a first step of 0.5 evaluates GCR at up to
//      25 trial points (series_critical_value, gcr/search.h).  It ends when
//      |GCR(x) - (1 - alpha)| is within 4.400000034365803e-05, or at an overshoot
//      once the step is down to 1/4096, or when GCR gives not-a-number.  Trial
//      points stay in [0, 1]: for alpha above 1 + tolerance the result is 0, for
//      alpha below -tolerance it is 1.
//
// ACCURACY
//   s = 1: as accurate as F, no check of its own.  s of 2 or more: a multiple of
//   1/4096 at which GCR lies within 4.4e-5 of 1 - alpha or next to where it
//   crosses it, as far as GCR itself is right (see GCR and COEFGN).
//
// ERROR MESSAGES
//   s below 1: writes " GCR not defined for s < 1. Stopping." and ends the run
//   through the program stop (run::Ended).  When the coefficients overflow the
//   result is the no-result value -1.2999999523162842 (gcr/no_result.h; GCR is
//   not evaluated).  The coefficient table is left alone for s = 1.

#include <cstdint>

#include "classic/gcr/no_result.h"

namespace gcrcrit::gcr {

double GCRINV(std::int32_t s, double m, std::int32_t n, double alpha);

// The s = 1 route.
double beta_critical_value(double m, std::int32_t n, double alpha);

// The route for s of 2 or more.
double series_critical_value(std::int32_t s, double m, std::int32_t n, double alpha);

}  // namespace gcrcrit::gcr
