#pragma once
// The critical value that the series search gives when the coefficients of the
// series overflow: -1.3 at single precision, a value no critical value can take.

namespace gcrcrit::gcr {

inline constexpr double kNoResult = double(-1.3f);

}  // namespace gcrcrit::gcr
