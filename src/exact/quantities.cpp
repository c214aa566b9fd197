// Certified values of the distribution at a point, for the facade (exact.h).

#include <cmath>

#include "exact/ball.h"
#include "exact/certification.h"
#include "exact/exact.h"

namespace gcrcrit::exact {

bool enclose_probability(Ball& result, const Parameters& parameters, double x, Tail tail) {
  if (std::isnan(x)) return false;
  Ball point;
  arb_set_d(point, x);
  return enclose_probability(result, parameters, point, tail);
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
