#pragma once
// The engine of the law of the largest eigenvalue of a Wishart matrix,
// "wishart_max" in laws(): certified density, probabilities of either tail
// and their logarithms, and quantiles.

#include <optional>
#include <span>
#include <string>

#include "gcrcrit/evaluator.h"

namespace gcrcrit::library {

// Orders above this (after the singular case is turned round) and degrees of
// freedom above 1e15 are valid but declined (Status::kBeyondDomain).
inline constexpr double kLargestWishartOrder = 1000.0;
inline constexpr double kLargestWishartDegrees = 1.0e15;

// Parameters {p, n, sigma2, beta}: p a whole number of at least 1, n and
// sigma2 finite and positive, n above p - 1 or a whole number, beta 1 (real)
// or 2 (complex); the argument
// strictly inside (0, infinity) or a level strictly inside its range.
Certified wishart_max_engine(const EngineRequest& request);

// The message naming n where it is neither above p - 1 nor a whole number.
std::optional<std::string> check_wishart_max(std::span<const double> parameters);

}  // namespace gcrcrit::library
