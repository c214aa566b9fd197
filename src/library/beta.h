#pragma once
// The engine of the beta law Beta(a, b) of laws(): certified density,
// probabilities of either tail and their logarithms, and quantiles.

#include "gcrcrit/evaluator.h"

namespace gcrcrit::library {

// Shapes above this are valid but declined (Status::kBeyondDomain), as the
// largest root declines its shapes above 1e15.
inline constexpr double kLargestBetaShape = 1.0e15;

// Parameters {a, b}, a and b finite and positive; the argument strictly
// inside (0, 1) or a level strictly inside its range.
Certified beta_engine(const EngineRequest& request);

}  // namespace gcrcrit::library
