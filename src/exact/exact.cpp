#include "exact/exact.h"

#include <cmath>

#include "exact/certification.h"
#include "exact/logit.h"
#include "exact/precision.h"
#include "exact/search_start.h"

namespace gcrcrit::exact {
namespace {

bool takes_shape(double shape) {
  return std::isfinite(shape) && shape > -1.0 && shape <= kMaximumShape;
}

}  // namespace

bool accepts(const Parameters& parameters) {
  return parameters.s >= 1 && parameters.s <= kMaximumRoots && takes_shape(parameters.m) &&
         takes_shape(parameters.n);
}

namespace {

// The ends of the size band in tenths of alpha.
constexpr slong kBandLowTenths = 9;
constexpr slong kBandHighTenths = 11;

// level = 1 - alpha tenths / 10.
void set_band_level(Ball& level, double alpha, slong tenths) {
  Ball tail, scaled_alpha;
  set_decimal(tail, tenths, 1);
  arb_set_d(scaled_alpha, alpha);
  arb_mul(tail, tail, scaled_alpha, kPointPrecision);
  arb_one(level);
  arb_sub(level, level, tail, kPointPrecision);
}

// P(x) against `level`, from the enclosure `probability` of P(x) when it
// settles the question, otherwise by the evaluator.
Comparison settle(Evaluator& evaluator, const Ball& probability, const Ball& x, const Ball& level) {
  if (arb_lt(probability, level)) return Comparison::kBelow;
  if (arb_gt(probability, level)) return Comparison::kAbove;
  return evaluator.compare(x, level);
}

Validation verdict(Comparison found, Comparison wanted) {
  if (found == wanted) return Validation::kValid;
  return found == Comparison::kUndecided ? Validation::kUndecided : Validation::kInvalid;
}

// One side of the check, P(x*) = `probability` on the side `wanted` of the
// band's end there (the size at most 1.1 alpha for kAbove, at least 0.9 alpha
// for kBelow), and P(x* +- 0.001) on that side of the level 1 - alpha.
Validation check_side(Evaluator& evaluator, const Ball& probability, const Ball& point,
                      const Ball& level, double alpha, Comparison wanted) {
  const bool above = wanted == Comparison::kAbove;
  Ball band_end, radius, shifted;
  set_band_level(band_end, alpha, above ? kBandHighTenths : kBandLowTenths);
  const Validation size = verdict(settle(evaluator, probability, point, band_end), wanted);
  if (size != Validation::kValid) return size;
  set_decimal(radius, above ? 1 : -1, kValidationRadiusDecimals);
  arb_add(shifted, point, radius, ARF_PREC_EXACT);
  return verdict(evaluator.compare(shifted, level), wanted);
}

// The check of validate_test on `evaluator`, prepared for the level, with the
// enclosure of P(x*) it starts from in `probability` (and the density at x*
// from the same evaluation when `density` is given).
Validation check_test(Evaluator& evaluator, double alpha, double classic_value, Ball& probability,
                      Ball* density = nullptr) {
  Ball point, level;
  arb_set_d(point, classic_value);
  set_level(level, alpha);
  // One evaluation at the working precision; where it fails, every question goes
  // to the evaluator.
  const bool enclosed = density ? evaluator.enclose_with_density(probability, *density, point, 1)
                                : evaluator.enclose_fast_first(probability, point, 1);
  if (!enclosed) arb_indeterminate(probability);

  // Where P(x*) < 1 - alpha, P(x* - 0.001) <= P(x*) < 1 - alpha < 1 - 0.9 alpha
  // hold already; the size must not exceed 1.1 alpha, and P(x* + 0.001) must
  // exceed 1 - alpha.  Likewise the other way round.
  const Comparison side = settle(evaluator, probability, point, level);
  if (side != Comparison::kAbove) {
    const Validation checked =
        check_side(evaluator, probability, point, level, alpha, Comparison::kAbove);
    if (checked != Validation::kValid) return checked;
  }
  if (side != Comparison::kBelow) {
    return check_side(evaluator, probability, point, level, alpha, Comparison::kBelow);
  }
  return Validation::kValid;
}

// Newton's step in the logit from x* with P(x*) and the density there, as the
// search's own first step (critical_value.cpp): a close start where the step
// is within kFirstNewtonStepCells cells, a rough one at its end otherwise;
// nullopt where the balls do not give it.

std::optional<SearchStart> newton_start(double x, const Ball& probability, const Ball& density,
                                        double level_logit, int decimals) {
  if (!arb_is_finite(probability) || arb_rel_accuracy_bits(density) < kNewtonDensityBits ||
      !arb_is_positive(density)) {
    return std::nullopt;
  }
  const double p = arf_get_d(arb_midref(probability.get()), ARF_RND_NEAR);
  if (!(p > 0.0 && p < 1.0)) return std::nullopt;
  const double spread = x * (1.0 - x);
  const double slope =
      arf_get_d(arb_midref(density.get()), ARF_RND_NEAR) * spread / (p * (1.0 - p));
  if (!(slope > 0.0) || !std::isfinite(slope)) return std::nullopt;
  const double delta = -(logit_of(p) - level_logit) / slope;
  const double next = logit_of(x) + delta;
  if (!std::isfinite(next)) return std::nullopt;
  const bool close = std::fabs(delta) * spread <= kFirstNewtonStepCells * std::pow(10.0, -decimals);
  return SearchStart{next, point_of_logit(next), slope, close};
}

}  // namespace

Validation validate_test(const Parameters& parameters, double alpha, double classic_value) {
  if (!accepts(parameters) || !takes_level(alpha)) return Validation::kUndecided;
  if (!std::isfinite(classic_value)) return Validation::kInvalid;
  Evaluator evaluator(parameters);
  evaluator.resolve_level(alpha);
  Ball probability;
  return check_test(evaluator, alpha, classic_value, probability);
}

std::optional<double> checked_critical_value(const Parameters& parameters, double alpha,
                                             double classic_value, int decimals) {
  if (!accepts(parameters) || !takes_level(alpha)) return std::nullopt;
  Evaluator evaluator(parameters);
  evaluator.resolve_level(alpha);
  const double level_logit = critical_level_logit(alpha);
  // Where no double-precision start holds, the first evaluation also gives the
  // density, for Newton's first step should the check fail.
  const bool newton =
      parameters.s > kDoublePrecisionStartRoots && classic_value > 0.0 && classic_value < 1.0;
  Ball probability, density;
  std::optional<SearchStart> start;
  // Where the first evaluation would also give the density, the double-double
  // evaluator alone tries the check first: most classic values pass it, and
  // where it proves one wrong, its density at x* gives Newton's first step.
  bool disproved = false;
  if (newton && evaluator.set_fast_only(true)) {
    const Validation fast = check_test(evaluator, alpha, classic_value, probability);
    if (fast == Validation::kValid) return classic_value;
    disproved = fast == Validation::kInvalid;
    Ball point;
    arb_set_d(point, classic_value);
    if (disproved && evaluator.enclose_with_density(probability, density, point, 1)) {
      start = newton_start(classic_value, probability, density, level_logit, decimals);
    }
    evaluator.set_fast_only(false);
  }
  if (!disproved) {
    if (std::isfinite(classic_value) &&
        check_test(evaluator, alpha, classic_value, probability, newton ? &density : nullptr) ==
            Validation::kValid) {
      return classic_value;
    }
    if (newton) start = newton_start(classic_value, probability, density, level_logit, decimals);
  }
  if (!start) start = double_precision_start(parameters, level_logit);
  if (!start && classic_value > 0.0 && classic_value < 1.0) {
    // A rough start: only its point steers Newton's method.
    start = SearchStart{logit_of(classic_value), classic_value, 1.0, false};
  }
  // The double-precision start did not hold above: only the Tracy-Widom one is left.
  if (!start) start = tracy_widom_start(parameters, level_logit);
  return rounded_critical_value_from(evaluator, alpha, decimals, start);
}

}  // namespace gcrcrit::exact
