#include "exact/quantities.h"

#include <cmath>

#include "exact/certification.h"

namespace gcrcrit::exact {

bool enclose_probability(Ball& result, const Parameters& parameters, double x, Tail tail) {
  if (std::isnan(x)) return false;
  Ball point;
  arb_set_d(point, x);
  return enclose_probability(result, parameters, point, tail);
}

bool enclose_density(Ball& result, const Parameters& parameters, double x) {
  if (std::isnan(x)) return false;
  Ball point;
  arb_set_d(point, x);
  return enclose_density(result, parameters, point);
}

bool enclose_probability(Ball& result, const Parameters& parameters, const Ball& x, Tail tail) {
  if (!accepts(parameters) || !arb_is_finite(x)) return false;
  Evaluator evaluator(parameters);
  evaluator.allow_precision(kFarTailBits);
  return evaluator.enclose_tail(result, x, kQuantityBits, tail);
}

bool enclose_density(Ball& result, const Parameters& parameters, const Ball& x) {
  if (!accepts(parameters) || !arb_is_finite(x)) return false;
  Evaluator evaluator(parameters);
  evaluator.allow_precision(kFarTailBits);
  return evaluator.enclose_density(result, x, kQuantityBits);
}

}  // namespace gcrcrit::exact
