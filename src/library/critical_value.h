#pragma once
// The largest root's critical values that the evaluator asks for beside its
// quantiles to a full double: the value rounded to fixed decimals, and a
// candidate from another method accepted where the test it defines is proven
// to be the test of its level.

#include "exact/exact.h"
#include "gcrcrit/largest_root.h"

namespace gcrcrit::library {

// The candidate x* for the critical value of alpha, in (0, 1), with the
// critical value's enclosure (x* - 0.001, x* + 0.001), where the exact
// critical value is proven within 0.001 of x* and the size P(X > x*) within
// [0.9 alpha, 1.1 alpha]; a status other than kCertified elsewhere (whatever
// the reason: the caller then asks for the critical value itself).
Certified accepted_candidate(const exact::Parameters& parameters, double alpha, double candidate);

// The critical value of alpha, in (0, 1), rounded to `decimals` decimals and
// proven in its rounding cell, whose ends are lower and upper; the candidate
// as accepted_candidate takes it, where it is finite and accepted, found with
// the same evaluations.
Certified critical_value_to_decimals(const exact::Parameters& parameters, double alpha,
                                     int decimals, double candidate);

}  // namespace gcrcrit::library
