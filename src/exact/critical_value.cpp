// The exact critical value: the x with P(largest root <= x) = 1 - alpha.
//
// Method, in two stages.
//  1. Estimate.  Brent's method (1973, "zeroin") on
//       g(t) = logit P(x(t)) - logit(1 - alpha),  x(t) = 1 / (1 + e^-t),
//     from midpoints of enclosures with 64 correct bits.  P behaves like a power
//     of x near 0 and like 1 minus a power of 1 - x near 1, so g is close to
//     linear in t at both ends; a bracket is found from t = 0 by secant
//     extrapolation and closes in about ten evaluations.  The decimal result
//     from a rough start (search_start.h) first tries Newton's method on g,
//     with P and its density from one elimination, which mostly lands in the
//     right cell in one evaluation.  Nothing here is relied on for
//     correctness.
//  2. Proof.  Certified comparisons of P with the exactly formed level at exact
//     points: for the double result, the midpoints between neighbouring doubles
//     (the rounding interval of the answer); for the decimal result, the decimal
//     cell ends (k -+ 1/2) 10^-d.  The estimate only chooses where to look;
//     when it was off, the search walks (galloping, then bisecting in the
//     ordering of the doubles) or moves to the next cell.
// Every loop has a fixed bound, and the Evaluator's work budget bounds the rest.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "exact/certification.h"
#include "exact/exact.h"
#include "exact/logit.h"
#include "exact/precision.h"
#include "exact/search_start.h"

namespace gcrcrit::exact {
namespace {

constexpr slong kSearchBits = 64;
// The decimal result's estimate, to half a cell, needs far fewer correct bits
// of P than one to an ulp: with these its enclosures are first asked one limb
// below the base precision, which mostly settles them.
constexpr slong kDecimalSearchBits = 32;
constexpr slong kLogPrecision = 64;
constexpr int kMaximumBracketSteps = 60;
constexpr int kMaximumBrentSteps = 100;
// The logit range searched: x(-745) is the least subnormal, x(37) rounds to 1.
constexpr double kLowestLogit = -745.0;
constexpr double kHighestLogit = 37.0;
constexpr double kFirstStep = 2.0;
// From a start, the first step is at least this much relative to 1 + |t|.
constexpr double kShortestStartStep = 0x1p-40;
constexpr double kEpsilon = 0x1p-52;
constexpr double kTiny = 1.0e-300;
// The decimal result: at most this many moves to a neighbouring cell.
constexpr int kMaximumCellMoves = 4;
constexpr int kMaximumDecimals = 9;
// The decimal result's estimate only chooses the cell to prove: to half a
// cell it is in the wrong one when the value lies near a cell end, and then
// one move (one evaluation) finds the right one, which costs less on average
// than the evaluations that would narrow the estimate further.
constexpr double kDecimalSearchTolerance = 0.5;
constexpr double kSecantSafety = 4.0;

// The level of a search, formed exactly: P(x) = 1 - alpha for a critical
// value, P(x) = p for a quantile, with its logit for the search function.
struct Level {
  Ball value;
  double logit = 0.0;
  bool small = false;  // below 1/2: compared by relative accuracy
};

// A quantile level p of 1/2 or more is the critical level 1 - (1 - p), since
// 1 - p is then exact.
bool takes_upper_level(double probability, Tail tail) {
  return tail == Tail::kUpper || probability >= 0.5;
}

// The logit of the level P(x) = 1 - probability (upper) or P(x) = probability.
double level_logit(double probability, Tail tail) {
  if (takes_upper_level(probability, tail)) {
    return critical_level_logit(tail == Tail::kUpper ? probability : 1.0 - probability);
  }
  return logit_of(probability);
}

// Sets the level and prepares the evaluator for it, 0 < probability < 1.  A
// small level p needs about log2(1/p) bits more precision, which the Pfaffian
// cancels in the lower tail.
void set_search_level(Level& level, Evaluator& evaluator, double probability, Tail tail) {
  level.logit = level_logit(probability, tail);
  if (takes_upper_level(probability, tail)) {
    const double alpha = tail == Tail::kUpper ? probability : 1.0 - probability;
    evaluator.resolve_level(alpha);
    set_level(level.value, alpha);
    return;
  }
  evaluator.allow_precision(static_cast<slong>(-std::log2(probability)) + 1);
  arb_set_d(level.value, probability);
  level.small = true;
}

// The level of a quantile given by its logarithm l, -inf < l < 0: P(x) = e^l
// (lower tail) or 1 - P(x) = e^l (upper).  As for a probability, the tail
// that lies below 1/2 decides how P is compared: P itself to relative
// accuracy where the level is below 1/2, else against 1 - tail with that
// tail's bits, here taken from its logarithm, so that a level far below the
// double range keeps them.  That tail is e^l, or -expm1(l) where l > -ln 2.
void set_log_search_level(Level& level, Evaluator& evaluator, double log_probability, Tail tail) {
  const bool complement = log_probability > -kLogTwo;
  const double log_small = complement ? std::log(-std::expm1(log_probability)) : log_probability;
  const double log_other = complement ? log_probability : std::log1p(-std::exp(log_probability));
  Ball small;
  set_tail_of_log(small, log_probability, complement);
  if ((tail == Tail::kLower) != complement) {
    level.logit = log_small - log_other;
    evaluator.allow_precision(static_cast<slong>(-log_small / kLogTwo) + 1);
    arb_swap(level.value, small);
    level.small = true;
    return;
  }
  level.logit = log_other - log_small;
  evaluator.resolve_log_level(log_small);
  Ball one;
  arb_one(one);
  arb_sub(level.value, one, small, ARF_PREC_EXACT);
}

// logit of the midpoint of P, computed in Arb because P may lie far below
// the double range.  log(1 - p) as log1p(-p) below 1/2, where 1 - p formed
// exactly could take as many bits as log2(1/p); above 1/2 it is exact and
// short.
double logit(const Ball& probability) {
  Ball p, q, half;
  arb_set_arf(p, arb_midref(probability.get()));
  if (!arb_is_positive(p)) return -kUnboundedGap;
  arb_one(half);
  arb_mul_2exp_si(half, half, -1);
  if (arb_gt(p, half)) {
    arb_one(q);
    arb_sub(q, q, p, ARF_PREC_EXACT);
    if (!arb_is_positive(q)) return kUnboundedGap;
    arb_log(q, q, kLogPrecision);
  } else {
    arb_neg(q, p);
    arb_log1p(q, q, kLogPrecision);
  }
  arb_log(p, p, kLogPrecision);
  arb_sub(p, p, q, kLogPrecision);
  const double value = arf_get_d(arb_midref(p.get()), ARF_RND_NEAR);
  return std::fmax(-kUnboundedGap, std::fmin(kUnboundedGap, value));
}

// The search function g at x, or nullopt when the evaluation was declined.
// 0 when P cannot be told from the level at the search accuracy: x is then
// as good an estimate as this accuracy gives.
class SearchFunction {
 public:
  SearchFunction(Evaluator& evaluator, const Level& level, slong accuracy_bits)
      : evaluator_(evaluator),
        level_(level.value),
        level_logit_(level.logit),
        small_(level.small),
        accuracy_bits_(accuracy_bits) {
    if (small_) {
      arb_set(negligible_, level_);
    } else {
      arb_one(negligible_);
    }
    arb_mul_2exp_si(negligible_, negligible_, -kSearchBits);
  }

  std::optional<double> operator()(double t) {
    const double x = point_of_logit(t);
    if (x <= 0.0) return -kUnboundedGap;
    if (x >= 1.0) return kUnboundedGap;
    Ball point, probability, bound;
    arb_set_d(point, x);
    // Far below the bulk the lower-tail bound steers the search: it gives an
    // upper bound of g, without the Pfaffian, which cancels there.
    const bool bounded = evaluator_.lower_tail_bound(bound, point) && arb_lt(bound, level_);
    if (bounded && arb_lt(bound, negligible_)) return logit(bound) - level_logit_;
    // Near the root 1 - P is about alpha: its logit needs that many bits more.
    if (!enclose(probability, point)) {
      // A ball that is too wide for the search accuracy but lies on one side
      // of the level still steers the search (typically P far below the
      // level, where the integrals cancel), and so does the bound.
      const bool one_side = arb_lt(probability, level_) || arb_gt(probability, level_);
      if (evaluator_.exhausted()) return std::nullopt;
      if (!one_side) {
        if (!bounded) return std::nullopt;
        arb_swap(probability, bound);
      }
    } else if (arb_overlaps(probability, level_)) {
      return 0.0;
    }
    return logit(probability) - level_logit_;
  }

 private:
  // A small level needs P to relative accuracy however small it is.
  bool enclose(Ball& probability, const Ball& point) {
    if (small_) return evaluator_.enclose_tail(probability, point, accuracy_bits_, Tail::kLower);
    return evaluator_.enclose(probability, point, accuracy_bits_ + evaluator_.level_bits());
  }

  Evaluator& evaluator_;
  const Ball& level_;
  double level_logit_;
  bool small_;
  slong accuracy_bits_;  // correct bits of P (of 1 - P near the root) asked for
  Ball negligible_;      // 2^-kSearchBits of the level or of 1: below it a bound is as good as P
};

bool same_sign(double a, double b) {
  return (a < 0.0) == (b < 0.0);
}

// A bracket [a, b] in t with g of opposite signs at its ends, or a point where g
// is 0.  Found from t = 0 by steps that follow the secant through the last two
// points (g is nearly linear), at least kFirstStep long and at most eight times
// the last step; or from a start, by its Newton step a quarter longer (so that
// it crosses the root when the start's slope is right), and steps at least as
// long as that.
struct Bracket {
  double a, ga, b, gb;
};

std::optional<Bracket> find_bracket(SearchFunction& g, const std::optional<SearchStart>& start) {
  const double origin = start ? start->logit : 0.0;
  Bracket bracket{origin, 0.0, origin, 0.0};
  const auto first = g(origin);
  if (!first) return std::nullopt;
  bracket.ga = bracket.gb = *first;
  if (*first == 0.0) return bracket;
  const double direction = *first < 0.0 ? 1.0 : -1.0;
  double step = kFirstStep;
  if (start) {
    step = std::fmax(kShortestStartStep * (1.0 + std::fabs(origin)),
                     1.25 * std::fabs(*first) / start->slope);
  }
  const double shortest = step;
  for (int i = 0; i < kMaximumBracketSteps; ++i) {
    double next = std::fmax(kLowestLogit, std::fmin(kHighestLogit, bracket.a + direction * step));
    const auto value = g(next);
    if (!value) return std::nullopt;
    bracket.b = next;
    bracket.gb = *value;
    if (*value == 0.0 || !same_sign(*value, bracket.ga)) return bracket;
    // P still above the level at the least subnormal: the root lies below
    // it, which is as close as doubles come (the proof rounds it to 0 or
    // to that subnormal).
    if (next == kLowestLogit) return Bracket{next, 0.0, next, 0.0};
    if (next == kHighestLogit) return std::nullopt;
    const double slope = (bracket.gb - bracket.ga) / (bracket.b - bracket.a);
    const double last = std::fabs(bracket.b - bracket.a);
    double proposed = slope > 0.0 ? -bracket.gb / slope * direction : 8.0 * last;
    proposed = std::fmax(shortest, std::fmin(8.0 * last, 1.25 * proposed));
    bracket.a = bracket.b;
    bracket.ga = bracket.gb;
    step = proposed;
  }
  return std::nullopt;
}

// The state of Brent's zeroin: b the best point so far, a the previous one, c
// the end of the bracket across the root from b, d the step just taken and e
// the one before.
struct BrentState {
  double a, fa, b, fb, c, fc, d, e;

  // c across the root from b again, and b the end with the smaller |g|.
  void keep_bracket() {
    if (same_sign(fb, fc)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
  }

  // The next step: inverse quadratic interpolation (the secant when only two
  // points are distinct) where it stays well inside the bracket and shrinks
  // faster than the step before last, otherwise bisection.
  void choose_step(double half, double tolerance) {
    if (std::fabs(e) >= tolerance && std::fabs(fa) > std::fabs(fb)) {
      double p, q;
      const double s = fb / fa;
      if (a == c) {
        p = 2.0 * half * s;
        q = 1.0 - s;
      } else {
        const double qa = fa / fc;
        const double r = fb / fc;
        p = s * (2.0 * half * qa * (qa - r) - (b - a) * (r - 1.0));
        q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
      }
      if (p > 0.0) {
        q = -q;
      } else {
        p = -p;
      }
      const double previous = e;
      e = d;
      if (2.0 * p < 3.0 * half * q - std::fabs(tolerance * q) &&
          p < std::fabs(0.5 * previous * q)) {
        d = p / q;
      } else {
        d = half;
        e = d;
      }
    } else {
      d = half;
      e = d;
    }
    if (!std::isfinite(d)) {
      d = half;
      e = d;
    }
  }
};

// Brent's zeroin on the bracket, until the bracket in x is no wider than
// x_tolerance or about an ulp of x; returns the point of the smallest |g| as x.
std::optional<double> refine(SearchFunction& g, Bracket bracket, double x_tolerance) {
  if (bracket.gb == 0.0) return point_of_logit(bracket.b);
  if (bracket.ga == 0.0) return point_of_logit(bracket.a);
  const double width = bracket.b - bracket.a;
  BrentState z{bracket.a, bracket.ga, bracket.b, bracket.gb, bracket.a, bracket.ga, width, width};
  for (int i = 0; i < kMaximumBrentSteps; ++i) {
    z.keep_bracket();
    const double x = point_of_logit(z.b);
    const double t_tolerance =
        std::fmax(x_tolerance, kEpsilon * x) / std::fmax(x * (1.0 - x), kTiny);
    const double tolerance = 2.0 * kEpsilon * std::fabs(z.b) + 0.5 * t_tolerance;
    const double half = 0.5 * (z.c - z.b);
    if (std::fabs(half) <= tolerance || z.fb == 0.0) return x;
    // With a tolerance to meet (not the ulp), the secant through the last two
    // points predicts the rest of the way: once a few times that is within the
    // tolerance, the point it predicts is as good as closing the bracket.
    if (x_tolerance > 0.0 && z.fa != z.fb) {
      const double rest = z.fb * (z.b - z.a) / (z.fb - z.fa);
      if (kSecantSafety * std::fabs(rest) <= t_tolerance) return point_of_logit(z.b - rest);
    }
    z.choose_step(half, tolerance);
    z.a = z.b;
    z.fa = z.fb;
    z.b += std::fabs(z.d) > tolerance ? z.d : std::copysign(tolerance, half);
    const auto value = g(z.b);
    if (!value) return std::nullopt;
    z.fb = *value;
  }
  return point_of_logit(z.b);
}

// `accuracy_bits` of P for the search function; 0: those of the decimal
// result where there is a tolerance, else those of the double.
std::optional<double> estimate(Evaluator& evaluator, const Level& level, double x_tolerance,
                               const std::optional<SearchStart>& start, slong accuracy_bits = 0) {
  if (accuracy_bits == 0) accuracy_bits = x_tolerance > 0.0 ? kDecimalSearchBits : kSearchBits;
  SearchFunction g(evaluator, level, accuracy_bits);
  const auto bracket = find_bracket(g, start);
  if (!bracket) return std::nullopt;
  return refine(g, *bracket, x_tolerance);
}

// --- The decimal result's estimate by Newton's method ------------------------

// From a rough start, Newton's method on g in the logit: P and its density at
// a point come from one elimination (distribution.h), and give g and its
// slope g' = P'(x) x (1 - x) / (P (1 - P)).  The step after a point is taken
// without evaluating at its end when the error it leaves, some c delta^2 with
// c = g'' / (2 g') from the slopes at the last two points, lies within a
// fraction of a cell; the first step, with no curvature known, when it is
// itself within a few cells.  The estimate only chooses the cell: a wrong one
// costs a move, and a step that does not settle falls back to the estimate by
// Brent's method from the same start.
constexpr int kMaximumNewtonSteps = 3;
constexpr double kNewtonCellFraction = 0.25;

// P (1 - P) from l = logit P.
double logistic_variance(double l) {
  return 1.0 / (2.0 + std::exp(l) + std::exp(-l));
}

// `cell` is the tolerance in x, `accuracy_bits` the correct bits of P asked
// for (of 1 - P next to the level, which takes the level's bits more).
std::optional<double> newton_estimate(Evaluator& evaluator, const Level& level, double cell,
                                      slong accuracy_bits, const SearchStart& start) {
  double t = start.logit;
  double last_t = 0.0, last_slope = 0.0;
  for (int step = 0; step < kMaximumNewtonSteps; ++step) {
    const double x = point_of_logit(t);
    if (!(x > 0.0 && x < 1.0)) return std::nullopt;
    Ball point, probability, density;
    arb_set_d(point, x);
    if (!evaluator.enclose_with_density(probability, density, point,
                                        accuracy_bits + evaluator.level_bits())) {
      return std::nullopt;
    }
    if (arb_overlaps(probability, level.value)) return x;
    if (arb_rel_accuracy_bits(density) < kNewtonDensityBits || !arb_is_positive(density)) {
      return std::nullopt;
    }
    const double l = logit(probability);
    const double slope =
        arf_get_d(arb_midref(density.get()), ARF_RND_NEAR) * x * (1.0 - x) / logistic_variance(l);
    if (!(slope > 0.0) || !std::isfinite(slope)) return std::nullopt;
    const double delta = -(l - level.logit) / slope;
    const double next = std::fmax(kLowestLogit, std::fmin(kHighestLogit, t + delta));
    // dx / dt = x (1 - x) turns lengths in t into lengths in x.
    const double spread = x * (1.0 - x);
    const bool settled = step == 0 ? std::fabs(delta) * spread <= kFirstNewtonStepCells * cell
                                   : std::fabs((slope - last_slope) / (t - last_t)) /
                                             (2.0 * slope) * delta * delta * spread <=
                                         kNewtonCellFraction * cell;
    if (settled) return point_of_logit(next);
    last_t = t;
    last_slope = slope;
    t = next;
  }
  return std::nullopt;
}

// --- The double result -------------------------------------------------------

// From a rough start and a level above 1/2 (compared by enclosures of P),
// Newton's estimate to a few ulps, where the walk to the proven double is
// short; none elsewhere, or where it does not settle (Brent's estimate takes
// over).
constexpr double kUlpsOfTheEstimate = 4.0;
std::optional<double> rough_start_estimate(Evaluator& evaluator, const Level& level,
                                           const SearchStart& start) {
  if (start.close || level.small) return std::nullopt;
  const double ulp = std::fmax(start.x, kTiny) * kEpsilon;
  return newton_estimate(evaluator, level, kUlpsOfTheEstimate * ulp, kSearchBits, start);
}

// Non-negative doubles in the order of their bit patterns.
std::int64_t ordinal_of(double x) {
  return std::bit_cast<std::int64_t>(x);
}
double double_of(std::int64_t ordinal) {
  return std::bit_cast<double>(ordinal);
}
const std::int64_t kOrdinalOfOne = ordinal_of(1.0);

// Where P at the midpoint between the doubles with ordinals o and o + 1 lies
// with respect to the level.  That midpoint is exact in the ball arithmetic.
// Midpoints within kNextToRoot ordinals of the estimate lie next to the root.
class MidpointSide {
 public:
  MidpointSide(Evaluator& evaluator, const Ball& level, std::int64_t estimate)
      : evaluator_(evaluator), level_(level), estimate_(estimate) {}

  Comparison operator()(std::int64_t ordinal) {
    if (ordinal < 0) return Comparison::kBelow;               // below 0, P = 0
    if (ordinal >= kOrdinalOfOne) return Comparison::kAbove;  // at or above 1, P = 1
    Ball point, upper;
    arb_set_d(point, double_of(ordinal));
    arb_set_d(upper, double_of(ordinal + 1));
    arb_add(point, point, upper, ARF_PREC_EXACT);
    arb_mul_2exp_si(point, point, -1);
    if (std::llabs(ordinal - estimate_) <= kNextToRoot) {
      return evaluator_.compare_next_to_root(point, level_);
    }
    return evaluator_.compare(point, level_);
  }

 private:
  static constexpr std::int64_t kNextToRoot = 16;
  Evaluator& evaluator_;
  const Ball& level_;
  std::int64_t estimate_;
};

// When P at midpoint o cannot be told from the level, the root is (or is
// indistinguishably close to) that midpoint: a tie.  It is then proven to lie
// between the two doubles, and the one with the even last digit is returned,
// as IEEE rounding does for an exact tie.
std::optional<QuantileEnclosure> tie_between(Evaluator& evaluator, const Ball& level,
                                             std::int64_t ordinal) {
  if (ordinal < 0 || ordinal + 1 > kOrdinalOfOne) return std::nullopt;
  Ball point;
  arb_set_d(point, double_of(ordinal));
  if (evaluator.compare_next_to_root(point, level) != Comparison::kBelow) return std::nullopt;
  arb_set_d(point, double_of(ordinal + 1));
  if (evaluator.compare_next_to_root(point, level) != Comparison::kAbove) return std::nullopt;
  return QuantileEnclosure{double_of(ordinal % 2 == 0 ? ordinal : ordinal + 1), double_of(ordinal),
                           double_of(ordinal + 1)};
}

// The double with ordinal o, proven to round the root: the root lies between
// midpoints o - 1 and o, so between the neighbours of the double (and in
// [0, 1]).
QuantileEnclosure rounding_interval(std::int64_t ordinal) {
  return {double_of(ordinal), ordinal > 0 ? double_of(ordinal - 1) : 0.0,
          ordinal < kOrdinalOfOne ? double_of(ordinal + 1) : 1.0};
}

// The rounding interval of the double with ordinal o runs from midpoint o - 1 to
// midpoint o.  Finds o with P below the level at midpoint o - 1 and above it at
// midpoint o, starting from the estimate: galloping away from it until the
// sides differ, then bisecting.
std::optional<QuantileEnclosure> nearest_double(Evaluator& evaluator, const Ball& level,
                                                double estimate) {
  const std::int64_t start = ordinal_of(std::fmax(0.0, std::fmin(1.0, estimate)));
  MidpointSide side(evaluator, level, start);
  const Comparison at_start = side(start);
  if (at_start == Comparison::kUndecided) return tie_between(evaluator, level, start);

  // Galloping: `below` holds a midpoint with P below the level, `above` one with
  // P above it.  Probes beyond 0 and 1 are decided without evaluation, so the
  // galloping ends before the step outgrows the ordinals of [0, 1].
  std::int64_t below = start, above = start;
  const bool upward = at_start == Comparison::kBelow;
  for (std::int64_t step = 1;; step *= 2) {
    const std::int64_t probe = upward ? start + step : start - step;
    const Comparison at_probe = side(probe);
    if (at_probe == Comparison::kUndecided) return tie_between(evaluator, level, probe);
    if (at_probe == (upward ? Comparison::kAbove : Comparison::kBelow)) {
      (upward ? above : below) = probe;
      break;
    }
    (upward ? below : above) = probe;
  }
  while (above - below > 1) {
    const std::int64_t middle = below + (above - below) / 2;
    const Comparison at_middle = side(middle);
    if (at_middle == Comparison::kUndecided) return tie_between(evaluator, level, middle);
    (at_middle == Comparison::kBelow ? below : above) = middle;
  }
  return rounding_interval(above);
}

// The double nearest the quantile of `level`: estimated from the start (to
// about an ulp by Newton's method where that settles, else by Brent's), then
// proven by the walk from the estimate.
std::optional<QuantileEnclosure> proven_quantile(Evaluator& evaluator, const Level& level,
                                                 const std::optional<SearchStart>& start) {
  // To about an ulp: the walk to the proven double is then a step or two.
  auto guess = start ? rough_start_estimate(evaluator, level, *start) : std::nullopt;
  if (!guess && evaluator.exhausted()) return std::nullopt;
  if (!guess) guess = estimate(evaluator, level, 0.0, start);
  if (!guess) return std::nullopt;
  return nearest_double(evaluator, level.value, *guess);
}

// --- The decimal result ------------------------------------------------------

// (2k + side) / (2 10^d): side -1 for the lower end of the cell of k, +1 for the
// upper end.
Comparison cell_end_side(Evaluator& evaluator, const Ball& level, std::int64_t k, int side,
                         int decimals) {
  Ball point;
  set_decimal(point, 2 * k + side, decimals);
  arb_mul_2exp_si(point, point, -1);
  return evaluator.compare(point, level);
}

// The decimal cell proven from the guess k 10^-d, walking to neighbouring
// cells: the value, a decline, or too far when the walk ran out of moves (the
// guess lay far from the value).
struct CellSearch {
  enum class Outcome { kProven, kDeclined, kTooFar } outcome;
  double value = 0.0;
  std::int64_t cell = 0;  // k
};

CellSearch proven_cell(Evaluator& evaluator, const Ball& level, double guess, int decimals) {
  const double scale = std::pow(10.0, decimals);
  std::int64_t k = static_cast<std::int64_t>(std::nearbyint(guess * scale));
  // The sides of the cell ends already known from the last cell, kUndecided
  // where not (a side that is undecided declines at once).
  Comparison known_lower = Comparison::kUndecided, known_upper = Comparison::kUndecided;
  for (int move = 0; move <= kMaximumCellMoves; ++move) {
    const Comparison lower = known_lower != Comparison::kUndecided
                                 ? known_lower
                                 : cell_end_side(evaluator, level, k, -1, decimals);
    if (lower == Comparison::kUndecided) return {CellSearch::Outcome::kDeclined};
    if (lower == Comparison::kAbove) {
      --k;
      known_upper = lower;
      known_lower = Comparison::kUndecided;
      continue;
    }
    const Comparison upper = known_upper != Comparison::kUndecided
                                 ? known_upper
                                 : cell_end_side(evaluator, level, k, +1, decimals);
    if (upper == Comparison::kUndecided) return {CellSearch::Outcome::kDeclined};
    if (upper == Comparison::kBelow) {
      ++k;
      known_lower = upper;
      known_upper = Comparison::kUndecided;
      continue;
    }
    return {CellSearch::Outcome::kProven, static_cast<double>(k) / scale, k};
  }
  return {CellSearch::Outcome::kTooFar};
}

// Whether a guess of a value counts its cells in 64 bits at these decimals:
// a guess far above the value (a rough start at many decimals) does not, and
// is left to the estimates, which come close.
bool fits_the_cells(double guess, int decimals) {
  return guess * std::pow(10.0, decimals) < 0x1p62;
}

// The decimal cell proven from the certified estimate started at `start` (none:
// from t = 0).
CellSearch cell_from_estimate(Evaluator& evaluator, const Level& level, int decimals,
                              const std::optional<SearchStart>& start,
                              slong accuracy_bits = kDecimalSearchBits) {
  const auto guess = estimate(evaluator, level, kDecimalSearchTolerance * std::pow(10.0, -decimals),
                              start, accuracy_bits);
  if (!guess || !fits_the_cells(*guess, decimals)) return {CellSearch::Outcome::kDeclined};
  return proven_cell(evaluator, level.value, *guess, decimals);
}

// The decimal cell proven from Newton's estimate from a rough start, or too
// far when that estimate does not settle (then the estimate by Brent's method
// from the same start takes over).
CellSearch cell_from_newton(Evaluator& evaluator, const Level& level, int decimals,
                            const SearchStart& start) {
  const double cell = std::pow(10.0, -decimals);
  const auto guess = newton_estimate(evaluator, level, cell, kDecimalSearchBits, start);
  if (!guess) {
    if (evaluator.exhausted()) return {CellSearch::Outcome::kDeclined};
    return {CellSearch::Outcome::kTooFar};
  }
  return proven_cell(evaluator, level.value, *guess, decimals);
}

// --- The significant-digit result ------------------------------------------

// The level P(x) = q of a quantile whose level is a ball (an exact decimal):
// q = probability for the lower tail, 1 - probability (formed exactly) for
// the upper.  As for a level given as a double, q below 1/2 is compared by
// relative accuracy, and above 1/2 against 1 - (1 - q) with the bits of
// 1 - q.
void set_search_level(Level& level, Evaluator& evaluator, const Ball& probability, Tail tail) {
  if (tail == Tail::kUpper) {
    arb_one(level.value);
    arb_sub(level.value, level.value, probability, ARF_PREC_EXACT);
  } else {
    arb_set(level.value, probability);
  }
  const double q = arf_get_d(arb_midref(level.value.get()), ARF_RND_NEAR);
  if (q < 0.5) {
    evaluator.allow_precision(static_cast<slong>(-std::log2(q)) + 1);
    level.logit = logit_of(q);
    level.small = true;
    return;
  }
  Ball complement;
  arb_one(complement);
  arb_sub(complement, complement, level.value, ARF_PREC_EXACT);
  const double alpha = arf_get_d(arb_midref(complement.get()), ARF_RND_NEAR);
  evaluator.resolve_level(alpha);
  level.logit = critical_level_logit(alpha);
}

// The decimals that give `digits` significant digits to a value near x:
// digits - 1 - e for x in [10^e, 10^(e+1)), at least `digits` for the
// values of (0, 1) (a start next to 1 may round to 1).
int decimals_for(double x, int digits) {
  return std::max(digits, digits - 1 - static_cast<int>(std::floor(std::log10(x))));
}

// The number of decimal digits of k > 0.
int length_of(std::int64_t k) {
  int length = 0;
  for (; k > 0; k /= 10) ++length;
  return length;
}

// Newton's estimate for a cell of significant digits stops where the error
// it predicts is within the walk's moves (a quarter of its tolerance), not
// within a fraction of a cell: a move costs one comparison, less than a
// step with the density, and the cells of significant digits are mostly
// finer than those of the five decimals.
constexpr double kSignificantNewtonCells = kMaximumCellMoves / kNewtonCellFraction;

// The correct bits of P the estimate of a cell of `digits` significant
// digits asks for: the five decimals' 32 up to six digits, some 4 more for
// each digit beyond (a cell is 10^-digits of the value, and P moves some
// times faster than x), up to those of the double result.
slong significant_search_bits(int digits) {
  return std::clamp<slong>(4 * static_cast<slong>(digits) + 8, kDecimalSearchBits, kSearchBits);
}

// The cell of `decimals` decimals proven from the start: from its point where
// it is close, else from Newton's estimate; Brent's estimate from the start,
// then from t = 0, where those do not reach the cell.  Unlike the fixed
// decimals of a table, the cells of significant digits may be far finer than
// a close start's error (a value of 1e-6 to six digits), so a close start that
// misses is followed by the estimate from itself, not from t = 0.
CellSearch significant_cell(Evaluator& evaluator, const Level& level, int decimals, int digits,
                            const std::optional<SearchStart>& start) {
  const slong bits = significant_search_bits(digits);
  CellSearch cell{CellSearch::Outcome::kTooFar};
  if (start && start->close && fits_the_cells(start->x, decimals)) {
    cell = proven_cell(evaluator, level.value, start->x, decimals);
  } else if (start && !start->close) {
    const double tolerance = kSignificantNewtonCells * std::pow(10.0, -decimals);
    const auto guess = newton_estimate(evaluator, level, tolerance, bits, *start);
    if (guess && fits_the_cells(*guess, decimals)) {
      cell = proven_cell(evaluator, level.value, *guess, decimals);
    } else if (evaluator.exhausted()) {
      return {CellSearch::Outcome::kDeclined};
    }
  }
  if (cell.outcome == CellSearch::Outcome::kTooFar && start) {
    cell = cell_from_estimate(evaluator, level, decimals, start, bits);
  }
  if (cell.outcome == CellSearch::Outcome::kTooFar) {
    cell = cell_from_estimate(evaluator, level, decimals, std::nullopt, bits);
  }
  return cell;
}

// The decimal k 10^-decimals as the double nearest it, and its cell
// (k -+ 1/2) 10^-decimals rounded outwards.
QuantileEnclosure cell_enclosure(std::int64_t k, int decimals) {
  Ball point;
  set_decimal(point, k, decimals);
  const double value = arf_get_d(arb_midref(point.get()), ARF_RND_NEAR);
  set_decimal(point, 2 * k - 1, decimals);
  arb_mul_2exp_si(point, point, -1);
  const double lower = double_bound(point, false);
  set_decimal(point, 2 * k + 1, decimals);
  arb_mul_2exp_si(point, point, -1);
  return {value, lower, double_bound(point, true)};
}

// The decade of the value is known only once its cell is: a start in the
// decade next to it (a value just below 0.1 from a start just above) proves a
// cell of one digit more or less, and the cell is proven again at the
// decimals that cell shows, from its point.
constexpr int kMaximumDecadeMoves = 3;
// Beyond these decimals (values below some 1e-290) the cells' points leave
// the range where the search's doubles stand for them.
constexpr int kMostSignificantDecimals = 300;
constexpr int kMaximumSignificantDigits = 15;

}  // namespace

std::optional<QuantileEnclosure> quantile_from(const Parameters& parameters, double probability,
                                               Tail tail, const std::optional<SearchStart>& start,
                                               const Limits& limits) {
  if (!accepts(parameters) || !takes_level(probability)) return std::nullopt;
  Evaluator evaluator(parameters, limits);
  Level level;
  set_search_level(level, evaluator, probability, tail);
  return proven_quantile(evaluator, level, start);
}

std::optional<QuantileEnclosure> quantile(const Parameters& parameters, double probability,
                                          Tail tail) {
  if (!accepts(parameters) || !takes_level(probability)) return std::nullopt;
  return quantile_from(parameters, probability, tail,
                       search_start(parameters, level_logit(probability, tail)));
}

std::optional<QuantileEnclosure> quantile_of_log(const Parameters& parameters,
                                                 double log_probability, Tail tail) {
  if (!accepts(parameters) || !(log_probability < 0.0) || std::isinf(log_probability)) {
    return std::nullopt;
  }
  Evaluator evaluator(parameters);
  Level level;
  set_log_search_level(level, evaluator, log_probability, tail);
  return proven_quantile(evaluator, level, search_start(parameters, level.logit));
}

// From a close start, its point is the guess of the cell (to some 1e-9, against
// cells of 1e-5 for five decimals), and a guess too far falls back to the
// certified estimate; a rough start starts Newton's estimate, and where that
// does not settle or its guess is too far, Brent's from it.  An estimate to half
// a cell may stop far from the value when a rough start's first step reached
// the end of the range, where a cell spans a wide stretch of the logit: that
// guess too falls back to the estimate from t = 0.
std::optional<double> rounded_critical_value_from(const Parameters& parameters, double alpha,
                                                  int decimals,
                                                  const std::optional<SearchStart>& start,
                                                  const Limits& limits) {
  if (!accepts(parameters) || !takes_level(alpha)) return std::nullopt;
  Evaluator evaluator(parameters, limits);
  return rounded_critical_value_from(evaluator, alpha, decimals, start);
}

std::optional<double> rounded_critical_value_from(Evaluator& evaluator, double alpha, int decimals,
                                                  const std::optional<SearchStart>& start) {
  if (!takes_level(alpha)) return std::nullopt;
  if (decimals < 0 || decimals > kMaximumDecimals) return std::nullopt;
  Level search_level;
  set_search_level(search_level, evaluator, alpha, Tail::kUpper);
  CellSearch cell{CellSearch::Outcome::kTooFar};
  if (start && start->close) {
    cell = proven_cell(evaluator, search_level.value, start->x, decimals);
  } else if (start) {
    cell = cell_from_newton(evaluator, search_level, decimals, *start);
    if (cell.outcome == CellSearch::Outcome::kTooFar) {
      cell = cell_from_estimate(evaluator, search_level, decimals, start);
    }
  }
  if (cell.outcome == CellSearch::Outcome::kTooFar) {
    cell = cell_from_estimate(evaluator, search_level, decimals, std::nullopt);
  }
  if (cell.outcome != CellSearch::Outcome::kProven) return std::nullopt;
  return cell.value;
}

std::optional<double> rounded_critical_value(const Parameters& parameters, double alpha,
                                             int decimals) {
  if (!accepts(parameters) || !takes_level(alpha)) return std::nullopt;
  return rounded_critical_value_from(parameters, alpha, decimals,
                                     search_start(parameters, level_logit(alpha, Tail::kUpper)));
}

std::optional<QuantileEnclosure> significant_quantile(const Parameters& parameters,
                                                      const Ball& probability, Tail tail,
                                                      int digits) {
  if (!accepts(parameters) || digits < 1 || digits > kMaximumSignificantDigits) {
    return std::nullopt;
  }
  Ball one;
  arb_one(one);
  if (!arb_is_positive(probability) || !arb_lt(probability, one)) return std::nullopt;
  Evaluator evaluator(parameters);
  Level level;
  set_search_level(level, evaluator, probability, tail);
  std::optional<SearchStart> start = search_start(parameters, level.logit);
  int decimals = decimals_for(start && start->x > 0.0 ? start->x : 0.5, digits);
  for (int move = 0; move <= kMaximumDecadeMoves; ++move) {
    if (decimals > kMostSignificantDecimals) return std::nullopt;
    const CellSearch cell = significant_cell(evaluator, level, decimals, digits, start);
    if (cell.outcome != CellSearch::Outcome::kProven) return std::nullopt;
    // k from 10^(digits-1) to 10^digits has `digits` significant digits (10^digits
    // is the first value of the next decade, its cell within that one's).
    const int length = length_of(cell.cell);
    if (length == digits || (length == digits + 1 && length_of(cell.cell - 1) == digits)) {
      return cell_enclosure(cell.cell, decimals);
    }
    // A value below half a cell (k = 0) lies at least `digits` decades lower;
    // the estimate from t = 0 finds it.
    if (cell.cell == 0) {
      decimals += digits;
      start.reset();
      continue;
    }
    decimals = std::max(digits, decimals + digits - length);
    start = SearchStart{logit_of(cell.value), cell.value, start ? start->slope : 1.0, true};
  }
  return std::nullopt;
}

}  // namespace gcrcrit::exact
