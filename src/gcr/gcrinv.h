#pragma once
// GCRINV: the critical value of the greatest characteristic root.

#include <cstdint>

namespace gcrcrit::gcr {

// The point x of the unit interval at which the GCR distribution function for
// s roots and parameters m, n reaches 1 - alpha; the no-result value
// -1.2999999523162842 when the series coefficients overflow.  For s below 1 it
// writes its message and ends the run through the program stop.
double GCRINV(std::int32_t s, double m, std::int32_t n, double alpha);

}  // namespace gcrcrit::gcr
