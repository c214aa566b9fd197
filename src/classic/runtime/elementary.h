#pragma once
// Elementary functions and floating-point conventions for all numeric code.
//
// Arithmetic is IEEE double precision, rounding to nearest with ties to even, all
// floating-point exceptions masked: overflow and division by zero give infinities,
// invalid operations give NaN, underflow is gradual, and the run goes on.
//
// The square root, the natural logarithm and the exponential return the IEEE
// result, except on the arguments below, where they end the run through the
// elementary-function stop (status 3):
//
//   sqrt  negative (-0 excepted: it gives -0), -infinity, NaN   DOMAIN    M6201
//   log   negative, -infinity, NaN                              DOMAIN    M6201
//   log   +0 or -0                                              SING      M6202
//   exp   NaN                                                   DOMAIN    M6201
//   exp   a finite argument whose result is beyond the range    OVERFLOW  M6203
//         (above 709.782712893384, the logarithm of the largest double)
//
// The power function never stops the run.

#include <cstdint>

namespace gcrcrit::math {

double sqrt(double x);
double log(double x);
double exp(double x);
double pow(double base, double exponent);

// The double converted to the nearest IEEE single-precision value (ties to even)
// and widened back: "rounded to single precision".  Values beyond the float range
// round to the largest float or to an infinity as IEEE conversion does.
double to_single(double x);

// Truncation toward zero to a signed 32-bit integer; -2147483648 when the
// truncated value does not fit or x is NaN.
std::int32_t truncate_to_int32(double x);

// Puts the floating-point environment in the state described above.
void establish_floating_point_environment();

}  // namespace gcrcrit::math
