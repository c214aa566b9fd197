#pragma once
// Certified questions about P(largest root <= x), answered at the lowest
// working precision that settles them, within a bounded amount of work.
//
// An Evaluator owns the distribution of one parameter set and a budget for one
// public call.  Each question starts at the base precision, 8 s + 96 bits
// rounded up to whole limbs (the Pfaffian loses some 6 to 12 bits per root near
// the upper tail; what is left varies with s and the point, which is why the
// precision follows the loss each evaluation shows), plus some
// 0.95 s log2(min(m, n) / 16) bits where both shapes are large (for 40 roots
// and more, the first question's point sets the first base precision instead,
// from a model of the loss there, certification.cpp), and raises it from
// what the last ball showed: when the ball was wide, to the bits the Pfaffian's
// pivots show it lost plus 96 (by doubling where they show nothing), and the
// base precision is raised with it, so that later points start high enough;
// when the ball was narrow but still straddled the level, by doubling its
// correct bits.  After each evaluation the base precision follows the bits
// it lost plus 96, down as well as up, so that the questions near the
// root run at what they need.  Beyond the precision cap (twice the base plus 512 bits) or
// once the work budget is spent the answer is "undecided".
//
// Work is counted, not timed, so that the answers do not depend on the machine
// or its load: each evaluation is charged by a cost model fitted to measured
// times (the Pfaffian's order^3 times a polynomial in the precision, and the
// incomplete beta integrals by their own model, incomplete_beta.h), and a
// public call may spend Limits::work_budget units (what that takes on a
// machine is measured by bench/exact_benchmark.cpp).  An evaluation that would
// overrun the budget is not started, or stops as soon as its integrals show
// that it would.  A caller's cancellation (cancellation.h) ends a call the same
// way: no evaluation starts once it is raised, and one in progress stops at
// the next step of its Pfaffian.
//
// A comparison, and an enclosure that needs only a few correct bits, first try
// one limb below the base precision, which settles the points that lie clearly
// on one side of the level (the shorter series make it cheaper), again one
// limb below the base when that try showed a loss above what the base allowed
// for, and go on from the base precision otherwise.
// Comparisons that the base precision leaves open try the lower-tail bound of
// distribution.h before more precision: it settles points far below the bulk,
// where the Pfaffian cancels.
//
// Before any of this, for few roots, a comparison asks the double-double
// evaluator (fast_distribution.h) at the doubles next to the point, and
// P is monotone, so that its ball at the double below (above) the point
// bounds P(x) from below (above); so does the size check's enclosure
// (enclose_fast_first).  Its work is charged like any other.  Only where it
// does not settle the question does the Arb evaluation follow, or, in the
// fast-only mode, the answer is "undecided".

#include <cstdint>
#include <optional>

#include "exact/ball.h"
#include "exact/distribution.h"
#include "exact/exact.h"
#include "exact/fast_distribution.h"

namespace gcrcrit::exact {

// Where P lies against a level: below, above, or not decided within the
// precision cap and the work budget.
enum class Comparison { kBelow, kAbove, kUndecided };

// What one public call may use.  The defaults are the engine's own bounds;
// tests give smaller ones to reach the declines with little work.
struct Limits {
  // Units of work for all evaluations of the call.
  double work_budget = 6.0e9;
  // A precision cap below the engine's own, at least one limb (none: the
  // engine's cap, raised for levels and tails as they need).
  std::optional<slong> precision_ceiling;
  // Whether questions about few roots go first to the double-double
  // evaluator; off, every question takes the Arb evaluation (for tests that
  // compare the two).
  bool double_double = true;
};

class Evaluator {
 public:
  // The parameters must be accepted (accepts()).
  explicit Evaluator(const Parameters& parameters, const Limits& limits = {});

  // Whether P(x) < level or P(x) > level holds for every point of the ball x.
  Comparison compare(const Ball& x, const Ball& level) { return compare(x, level, true); }

  // The same for a point within a few ulps of the root, where P differs from
  // the level in some 53 bits and more: the try one limb below the base
  // precision is left out where the last loss leaves it fewer correct bits.
  Comparison compare_next_to_root(const Ball& x, const Ball& level);

  // P(x) narrowed to `accuracy_bits` correct bits relative (or to an absolute
  // radius below 2^-1000, and level_bits() further below after
  // resolve_level); false when declined.
  bool enclose(Ball& probability, const Ball& x, slong accuracy_bits) {
    return enclose(probability, x, accuracy_bits, nullptr);
  }

  // P(x) to `accuracy_bits` (few) correct bits, from the double-double
  // evaluator where x is a double and its ball is narrow enough, else as
  // enclose.
  bool enclose_fast_first(Ball& probability, const Ball& x, slong accuracy_bits);

  // Whether questions go to the double-double evaluator alone: compare gives
  // kUndecided and enclose_fast_first false where it does not settle them.
  // For a cheap first try at the size check, after which the Arb evaluation
  // starts afresh.  False where the parameters lie outside its domain.
  bool set_fast_only(bool fast_only);

  // P(x) as enclose gives it, and the density P'(x) from the same eliminations
  // (distribution.h), with as many correct bits as the last one leaves it;
  // false when declined.  For few roots at a double x, first from the
  // double-double evaluator (where P has the bits asked for and the density
  // those of Newton's step; in the fast-only mode, from it alone).
  bool enclose_with_density(Ball& probability, Ball& density, const Ball& x, slong accuracy_bits) {
    return enclose(probability, x, accuracy_bits, &density);
  }

  // P(x), or 1 - P(x) for the upper tail, narrowed to `accuracy_bits` correct
  // bits relative however small it is; false when declined.  Next to 1, 1 - P
  // takes log2(1 / (1 - P)) bits more of P, which the precision is raised by.
  bool enclose_tail(Ball& result, const Ball& x, slong accuracy_bits, Tail tail);

  // The density P'(x) narrowed to `accuracy_bits` correct bits relative; false
  // when declined.
  bool enclose_density(Ball& density, const Ball& x, slong accuracy_bits);

  // An enclosure of an upper bound of P(x) that holds far below the bulk (see
  // distribution.h); false where it does not apply.
  bool lower_tail_bound(Ball& bound, const Ball& x) {
    return distribution().lower_tail_bound(bound, x);
  }

  // Whether the work budget is spent.
  bool exhausted() const { return work_ > work_budget_; }

  // Prepares questions about the level 1 - alpha: next to it P is 1 - alpha, and
  // telling P from 1 - alpha, or 1 - P from alpha, takes log2(1 / alpha) bits
  // more than relative accuracy gives, which the precision cap then allows.
  void resolve_level(double alpha);
  // The same for the level 1 - e^log_alpha, log_alpha < 0, where alpha may lie
  // far below the double range.
  void resolve_log_level(double log_alpha);
  // Those bits (0 for alpha >= 1/2).
  slong level_bits() const { return level_bits_; }

  // Raises the precision cap by `bits`: for values far in a tail, whose
  // relative accuracy takes about log2 of their reciprocal more bits.
  void allow_precision(slong bits);

 private:
  slong within_ceiling(slong prec) const;
  void resolve_bits_below_one(double log_alpha);
  bool enclose(Ball& probability, const Ball& x, slong accuracy_bits, Ball* density);
  Comparison compare(const Ball& x, const Ball& level, bool lower_first);
  LargestRootDistribution& distribution();
  std::optional<slong> last_lost_bits() const;
  Comparison fast_compare(const Ball& x, const Ball& level);
  bool fast_evaluate(Ball& probability, double x);
  bool fast_enclose_with_density(Ball& probability, Ball& density, const Ball& x,
                                 slong accuracy_bits);
  bool evaluate(Ball& probability, const Ball& x, slong prec, Ball* density = nullptr);
  bool stopped();
  bool charge(double work);
  void follow_loss();
  void expect_point(const Ball& x);
  template <typename Settled>
  bool try_lower(Ball& probability, const Ball& x, Settled settled, Ball* density = nullptr);
  slong next_precision(const Ball& probability, slong prec);
  slong next_tail_precision(const Ball& probability, const Ball& result, slong prec);

  Parameters parameters_;
  // Made at the first Arb evaluation: questions the double-double evaluator
  // settles need none of its ladders.
  std::optional<LargestRootDistribution> distribution_;
  std::optional<FastDistribution> fast_;
  bool fast_only_ = false;
  // The last point the fast evaluator took: a point above it is first tried
  // at the double below it, where its P is likelier to exceed the level.
  double last_fast_point_ = 0.0;
  bool loss_read_ = false;
  double order_cubed_;
  double bordered_order_cubed_;
  slong base_prec_;
  slong reserved_prec_;  // the first base precision, for the constants
  slong maximum_prec_;
  slong level_bits_ = 0;
  double work_ = 0.0;
  double work_budget_;
  std::optional<slong> precision_ceiling_;
};

// level = 1 - alpha exactly.
void set_level(Ball& level, double alpha);

// tail = e^log_tail, or its complement 1 - e^log_tail = -expm1(log_tail) (as
// `complement` says), for log_tail < 0: a ball whose radius lies so far below
// the value (2^-kPointPrecision relative) that no comparison can tell it from
// the exact number, so that it stands for a level given by its logarithm.
void set_tail_of_log(Ball& tail, double log_tail, bool complement);

// The ball of numerator / 10^decimals, an exact decimal point.  Its radius is
// far below what any working precision resolves (the precision cap stays below
// 3300 bits): the Pfaffian amplifies the uncertainty of x like rounding errors.
void set_decimal(Ball& x, std::int64_t numerator, int decimals);

}  // namespace gcrcrit::exact
