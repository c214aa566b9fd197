#pragma once
// Questions the engine's tests ask of one parameter set at a time, put
// together from the facade (exact.h) and the evaluator (certification.h) as
// the searches and checks put them together.

#include <cmath>
#include <optional>

#include "exact/ball.h"
#include "exact/certification.h"
#include "exact/exact.h"
#include "exact/precision.h"

namespace gcrcrit::exact {

// An enclosure lower <= P(x) <= upper and the midpoint of its ball.
struct Enclosure {
  double lower;
  double upper;
  double midpoint;
};

// P(largest root <= x) to kQuantityBits correct bits; nullopt when declined.
inline std::optional<Enclosure> distribution(const Parameters& parameters, double x) {
  if (!accepts(parameters) || std::isnan(x)) return std::nullopt;
  Evaluator evaluator(parameters);
  Ball point, probability;
  arb_set_d(point, x);
  if (!evaluator.enclose(probability, point, kQuantityBits)) return std::nullopt;
  return Enclosure{double_bound(probability, false), double_bound(probability, true),
                   arf_get_d(arb_midref(probability.get()), ARF_RND_NEAR)};
}

// Whether P(x) lies below or above 1 - alpha (formed exactly).
inline Comparison compare_with_level(const Parameters& parameters, double x, double alpha) {
  if (!accepts(parameters) || std::isnan(x) || !takes_level(alpha)) {
    return Comparison::kUndecided;
  }
  Evaluator evaluator(parameters);
  evaluator.resolve_level(alpha);
  Ball point, level;
  arb_set_d(point, x);
  set_level(level, alpha);
  return evaluator.compare(point, level);
}

// The critical value of alpha as the double nearest it; nullopt when declined.
inline std::optional<double> critical_value(const Parameters& parameters, double alpha) {
  const auto enclosure = quantile(parameters, alpha, Tail::kUpper);
  if (!enclosure) return std::nullopt;
  return enclosure->value;
}

}  // namespace gcrcrit::exact
