#include "exact/exact.h"

#include <cmath>

#include "exact/certification.h"

namespace gcrcrit::exact {
namespace {

// Enclosures for `distribution`: 60 correct bits leave the double midpoint
// within an ulp or two of P.
constexpr slong kEnclosureBits = 60;

bool takes_shape(double shape) {
  return std::isfinite(shape) && shape > -1.0 && shape <= kMaximumShape;
}

}  // namespace

bool accepts(const Parameters& parameters) {
  return parameters.s >= 1 && parameters.s <= kMaximumRoots && takes_shape(parameters.m) &&
         takes_shape(parameters.n);
}

std::optional<Enclosure> distribution(const Parameters& parameters, double x) {
  if (!accepts(parameters) || std::isnan(x)) return std::nullopt;
  Evaluator evaluator(parameters);
  Ball point, probability;
  arb_set_d(point, x);
  if (!evaluator.enclose(probability, point, kEnclosureBits)) return std::nullopt;
  arf_t bound;
  arf_init(bound);
  Enclosure enclosure{};
  arb_get_lbound_arf(bound, probability, kEnclosureBits);
  enclosure.lower = arf_get_d(bound, ARF_RND_FLOOR);
  arb_get_ubound_arf(bound, probability, kEnclosureBits);
  enclosure.upper = arf_get_d(bound, ARF_RND_CEIL);
  arf_clear(bound);
  enclosure.midpoint = arf_get_d(arb_midref(probability.get()), ARF_RND_NEAR);
  return enclosure;
}

Comparison compare_with_level(const Parameters& parameters, double x, double alpha) {
  if (!accepts(parameters) || std::isnan(x) || !(alpha > 0.0 && alpha < 1.0)) {
    return Comparison::kUndecided;
  }
  Evaluator evaluator(parameters);
  evaluator.resolve_level(alpha);
  Ball point, level;
  arb_set_d(point, x);
  set_level(level, alpha);
  return evaluator.compare(point, level);
}

Validation validate(const Parameters& parameters, double alpha, double classic_value) {
  if (!accepts(parameters) || !(alpha > 0.0 && alpha < 1.0)) return Validation::kUndecided;
  if (!std::isfinite(classic_value)) return Validation::kInvalid;
  Evaluator evaluator(parameters);
  evaluator.resolve_level(alpha);
  Ball level, radius, point;
  set_level(level, alpha);
  // x* -+ 1/1000 exactly, so that a valid x* is within 0.001 of the true value
  // in the decimal sense the user reads.
  set_decimal(radius, 1, 3);
  arb_set_d(point, classic_value);
  arb_sub(point, point, radius, ARF_PREC_EXACT);
  const Comparison below = evaluator.compare(point, level);
  if (below == Comparison::kAbove) return Validation::kInvalid;
  arb_set_d(point, classic_value);
  arb_add(point, point, radius, ARF_PREC_EXACT);
  const Comparison above = evaluator.compare(point, level);
  if (above == Comparison::kBelow) return Validation::kInvalid;
  if (below == Comparison::kUndecided || above == Comparison::kUndecided) {
    return Validation::kUndecided;
  }
  return Validation::kValid;
}

}  // namespace gcrcrit::exact
