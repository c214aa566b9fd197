#pragma once
// Certified values of the distribution for the public library, as balls.
//
// P(largest root <= x), P(largest root > x) and the density at x, each
// narrowed until its ball has kQuantityBits correct bits relative to the value,
// however small the value is: far in a tail that takes about log2 of its
// reciprocal bits more, up to kFarTailBits above the usual precision cap
// (certification.h), within the one work budget of a call.  The balls keep
// their full exponent range, so that their logarithms stay accurate where the
// values underflow a double.
//
// Bad input: false (declined) for parameters the engine does not take
// (accepts()), a NaN point, or when the value cannot be narrowed within the
// bounds above.  Points outside (0, 1) give exact 0 and 1.

#include "exact/ball.h"
#include "exact/exact.h"

namespace gcrcrit::exact {

// 60 correct bits: a ball rounded outwards to doubles is then narrower than
// 1e-15 relative to its value, wherever the value is a normal double.
inline constexpr slong kQuantityBits = 60;
// Bits allowed above the precision cap: values down to some 1e-9800.
inline constexpr slong kFarTailBits = 32768;

// P(x) for the lower tail, 1 - P(x) for the upper.
bool enclose_probability(Ball& result, const Parameters& parameters, double x, Tail tail);

// P'(x), 0 outside (0, 1).
bool enclose_density(Ball& result, const Parameters& parameters, double x);

// The same at every point of the ball x, for an argument that is no double
// (an exact decimal, or lambda / (1 + lambda)): its radius must lie far below
// what the working precision resolves, as that of an exact decimal point does
// (set_decimal).
bool enclose_probability(Ball& result, const Parameters& parameters, const Ball& x, Tail tail);
bool enclose_density(Ball& result, const Parameters& parameters, const Ball& x);

}  // namespace gcrcrit::exact
