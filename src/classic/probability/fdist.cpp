#include "classic/probability/fdist.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "classic/probability/beta_fraction.h"
#include "classic/probability/detail.h"
#include "classic/probability/fdist_bounds.h"
#include "classic/probability/loggamma.h"
#include "classic/runtime/elementary.h"

namespace gcrcrit::probability {
namespace {

using detail::kSeriesTermBound;
using detail::kWalkStepBound;

constexpr double kTolerance = 1e-14;
constexpr double kUnusable = 1.0e38;

// The critical-value search first tries the series this far; a longer one is
// replaced by the continued fraction wherever that settles the comparison with
// alpha, and summed in full only where it does not.
constexpr std::int32_t kQuickSeriesTerms = 1000;

// How far the continued fraction may lie from the series summed term by term: the series
// carries up to about 5e-11 relative rounding error after kSeriesTermBound
// terms, the fraction about 1e-15.  The rounding of the logarithm of the
// prefactor (eight units of its largest part) is added on the complemented form,
// the only one in which the two evaluations do not share it.
constexpr double kFractionDeparture = 1e-9;
// The fraction in y above the balance point, for a < 1: agreement to about 2e-9
// measured, with a margin.
constexpr double kSlowFractionDeparture = 1e-7;
constexpr double kUnbounded = std::numeric_limits<double>::infinity();
// The complement is formed only where the tail it yields is not small.
constexpr double kComplementLeastA = 1.0;
constexpr double kRoundingUnit = std::numeric_limits<double>::epsilon();
constexpr double kPrefactorRoundings = 8.0;

// The incomplete beta function I_y(b, a) with z = 1 - y, for 0 < y < 1.
struct BetaTail {
  double a;
  double b;
  double y;
  double z;
};

// For x >= 1 the upper tail itself, in y = df2/(df1 x + df2); for x < 1 the lower
// tail, in y = df1 x/(df1 x + df2), to be complemented.  Either way the series
// variable y shrinks toward the far end of the tail being summed, where the
// series, whose terms fall roughly as y^k, converges fastest.
BetaTail orient(double df1, double df2, double x) {
  if (x >= 1.0) {
    const double a = df1 / 2.0;
    const double b = df2 / 2.0;
    return {a, b, b / (a * x + b), a * x / (a * x + b)};
  }
  const double a = df2 / 2.0;
  const double b = df1 / 2.0;
  return {a, b, b * x / (b * x + a), a / (b * x + a)};
}

// The hypergeometric series sum over k >= 0 of (a + b)_k / (b + 1)_k * y^k,
// summed term by term until adding a term no longer increases the stored sum, in
// stages: each call goes on where the last one stopped.
class Series {
 public:
  explicit Series(const BetaTail& t) : s_(t.a + t.b), b_(t.b), y_(t.y) {}

  // Adds terms until the sum stops growing or `limit` terms in all have been
  // added; true when the sum has stopped growing.
  bool run_to(std::int32_t limit) {
    while (!converged_ && terms_ < limit) {
      const double previous = sum_;
      term_ = term_ * (s_ + k_) / (b_ + 1.0 + k_) * y_;
      sum_ = sum_ + term_;
      k_ = k_ + 1.0;
      ++terms_;
      converged_ = !(sum_ - previous > 0.0);
    }
    return converged_;
  }

  double sum() const { return sum_; }

 private:
  double s_;
  double b_;
  double y_;
  double sum_ = 1.0;
  double term_ = 1.0;
  double k_ = 0.0;
  std::int32_t terms_ = 0;
  bool converged_ = false;
};

// True when the series cannot stop within kSeriesTermBound terms.  Each ratio
// of successive terms, y (a + b + k)/(b + 1 + k), is at least y for a >= 1 and at
// least y (1 - 1/(b + 1 + k))^(1 - a) for a < 1, so the k-th term is at least
// y^k (b/(b + k))^max(0, 1 - a).  While that exceeds the stopping bound the sum
// keeps growing.
bool series_outlasts_bound(const BetaTail& t) {
  if (!(t.y > 0.0 && t.y <= 1.0 && t.b > 0.0 && std::isfinite(t.b))) return false;
  const double k = static_cast<double>(kSeriesTermBound);
  double log_least_term = k * math::log(t.y);
  if (t.a < 1.0) log_least_term = log_least_term + (1.0 - t.a) * math::log(t.b / (t.b + k));
  return log_least_term > detail::kLogLastTermBound;
}

// L = b ln y + a ln z + ln Gamma(a + b) - ln Gamma(a) - ln Gamma(b), added in that
// order, the log-gamma values from DLOGG; and the size of its largest part, which
// bounds its rounding.
struct LogPrefactor {
  double value;
  double largest_part;
};

LogPrefactor log_prefactor(const BetaTail& t) {
  const double s = t.a + t.b;
  const double log_y = math::log(t.y);
  const double log_z = math::log(t.z);
  const double parts[] = {t.b * log_y, t.a * log_z, DLOGG(s), DLOGG(t.a), DLOGG(t.b)};
  double largest = 0.0;
  for (const double part : parts) largest = std::fmax(largest, std::fabs(part));
  return {parts[0] + parts[1] + parts[2] - parts[3] - parts[4], largest};
}

// The tail exp(L) * sum / b from the series sum.
double tail_from_sum(const BetaTail& t, double sum) {
  return math::exp(log_prefactor(t).value) * sum / t.b;
}

// The hypergeometric sum where y has rounded to 1 below the balance point, which
// takes b above about 1e16 (a + 1): only z still places the point, and the
// fraction in y would not converge.  Its terms fall as exp(-k (z - (a - 1)/(b + 1)))
// there, which sum to the value below.  (DLOGG has no digits left for the
// difference ln Gamma(a + b) - ln Gamma(b) of such arguments either.)
double sum_near_one(const BetaTail& t) {
  return 1.0 / (t.z - (t.a - 1.0) / (t.b + 1.0));
}

// A value of the tail, a bound on how far it may lie from the series summed to its
// end (infinite where that is not known), and whether the continued fraction
// converged.
struct TailEstimate {
  double value;
  double error;
  bool converged;
};

// The tail exp(L) * 2F1(a + b, 1; b + 1; y) / b, the same as from the series, with
// the hypergeometric sum taken from its continued fraction.  Above the balance
// point y = (b + 1)/(a + b + 2) the fraction in y converges slowly, and for
// a >= 1 the complement is used, where the tail is then at least about 1/3 and
// loses no digits to it: with the exact log-gamma values the tail is
// 1 - exp(L) 2F1(a + b, 1; a + 1; z)/a; DLOGG makes exp(L) too small by the factor
// exp(e), e = DLOGG's excess for a + b less those for a and b, and the series
// form carries that factor, so the complemented form is
// exp(e) - exp(L) 2F1(a + b, 1; a + 1; z)/a.  For a < 1 the tail can be far
// smaller than 1 there (about a ln(1/a) at the balance point), so the fraction in
// y is kept, which there agrees with the series to about 1e-9.
TailEstimate tail_from_fraction(const BetaTail& t) {
  const LogPrefactor log_factor = log_prefactor(t);
  const double factor = math::exp(log_factor.value);
  const double s = t.a + t.b;
  const bool above_balance = t.z < (t.a + 1.0) / (s + 2.0);
  if (above_balance && t.a >= kComplementLeastA) {
    const detail::FractionValue c = detail::beta_fraction(t.a, t.b, t.z);
    const double excess =
        detail::dlogg_excess(s) - detail::dlogg_excess(t.a) - detail::dlogg_excess(t.b);
    const double value = math::exp(excess) - factor * c.value / t.a;
    const double prefactor_rounding = kPrefactorRoundings * kRoundingUnit * log_factor.largest_part;
    const double error = kFractionDeparture * std::fabs(value) + prefactor_rounding;
    return {value, c.converged ? error : kUnbounded, c.converged};
  }
  if (t.y == 1.0) return {factor * sum_near_one(t) / t.b, kUnbounded, true};
  const detail::FractionValue h = detail::beta_fraction(t.b, t.a, t.y);
  const double value = factor * h.value / t.b;
  const double departure = above_balance ? kSlowFractionDeparture : kFractionDeparture;
  return {value, h.converged ? departure * std::fabs(value) : kUnbounded, h.converged};
}

// The tail that PROBF returns: the series when it stops within kSeriesTermBound
// terms, else the continued fraction, flagged when that did not converge.
struct TailValue {
  double value;
  bool converged;
};

TailValue bounded_tail(const BetaTail& t) {
  if (!series_outlasts_bound(t)) {
    Series series(t);
    if (series.run_to(kSeriesTermBound)) return {tail_from_sum(t, series.sum()), true};
  }
  const TailEstimate estimate = tail_from_fraction(t);
  return {estimate.value, estimate.converged};
}

double upper_tail_probability(double x, double tail) {
  return x < 1.0 ? 1.0 - tail : tail;
}

// Where a trial point of the search lies, judged by the probability q there.
enum class Verdict { kWithinTolerance, kBelowCritical, kAboveCritical, kUnordered };

Verdict judge(double q, double alpha) {
  if (std::fabs(q - alpha) <= kTolerance) return Verdict::kWithinTolerance;
  if (q > alpha) return Verdict::kBelowCritical;
  if (q < alpha) return Verdict::kAboveCritical;
  return Verdict::kUnordered;
}

// The verdict on PROBF(df1, df2, x), with PROBF evaluated in full only where that
// can matter.  A short series is summed as PROBF sums it.  A long one is first
// replaced by the continued fraction; when every value within the fraction's
// error bound gets the same verdict, PROBF's own value, which lies within that
// bound, gets it too.  Only a verdict that the bound leaves open costs a full
// PROBF.  The verdicts, and so every trial point of the search, are those of PROBF.
Verdict judge_trial_point(double df1, double df2, double x, double alpha) {
  if (df1 * df2 * x <= 0.0) return judge(1.0, alpha);
  const BetaTail t = orient(df1, df2, x);
  const bool outlasts = series_outlasts_bound(t);
  if (!outlasts) {
    Series series(t);
    if (series.run_to(kQuickSeriesTerms)) {
      return judge(upper_tail_probability(x, tail_from_sum(t, series.sum())), alpha);
    }
  }
  const TailEstimate estimate = tail_from_fraction(t);
  const double q = upper_tail_probability(x, estimate.value);
  // PROBF itself takes the fraction here.
  if (outlasts) return judge(q, alpha);
  // One more unit of 1 for the rounding of 1 - tail.
  const double error = estimate.error + kRoundingUnit;
  const Verdict verdict = judge(q, alpha);
  if (std::isfinite(error) && verdict != Verdict::kUnordered &&
      judge(q - error, alpha) == verdict && judge(q + error, alpha) == verdict) {
    return verdict;
  }
  // PROBF's value, also where it reports the fraction as not converged: the
  // search goes on from the last convergent.
  return judge(upper_tail_probability(x, bounded_tail(t).value), alpha);
}

// A degree of freedom for which the distribution is degenerate or undefined.
bool unusable_degrees_of_freedom(double df) {
  return df == 0.0 || !std::isfinite(df);
}

// The state of the critical-value search: the trial point, the step, and how
// many steps the upward walk from the starting point has taken.
struct Search {
  double x;
  double step;
  std::int32_t walk_steps;
  bool passed_critical;
};

enum class StepResult { kMoved, kStuck };

// One step of the search after the verdict on the trial point: forward by the
// step when the point lies below the critical value, else halve the step and move
// back by it.  An upward walk that has not passed the critical value after
// kWalkStepBound steps doubles its step before each further one, so that a
// critical value far above the starting point is reached in some tens of steps
// (about two thousand at most, across the whole double range); the point where
// it passes is then still one step above the last point below.
// kStuck when the step can no longer move the point, which is then the answer.
StepResult search_step(Search& search, Verdict verdict) {
  if (verdict == Verdict::kBelowCritical) {
    if (!search.passed_critical) {
      if (search.walk_steps >= kWalkStepBound) search.step = search.step * 2.0;
      ++search.walk_steps;
    }
    if (search.x + search.step == search.x) return StepResult::kStuck;
    search.x = search.x + search.step;
    return StepResult::kMoved;
  }
  search.passed_critical = true;
  search.step = search.step / 2.0;
  if (search.x - search.step == search.x) return StepResult::kStuck;
  search.x = search.x - search.step;
  return StepResult::kMoved;
}

}  // namespace

double PROBF(double df1, double df2, double x) {
  if (df1 * df2 * x <= 0.0) return 1.0;
  const TailValue tail = bounded_tail(orient(df1, df2, x));
  if (!tail.converged) return detail::kInvalidResult;
  return upper_tail_probability(x, tail.value);
}

double F(double df1, double df2, double alpha) {
  if (alpha <= 0.0 || alpha > 1.0) return kUnusable;
  if (unusable_degrees_of_freedom(df1) || unusable_degrees_of_freedom(df2)) return kUnusable;
  // Start at sqrt(df2/df1) ln(1/alpha); the first step is the same size.
  double t = math::log(1.0 / alpha);
  t = math::sqrt(df2) * t;
  Search search{t / math::sqrt(df1), 0.0, 0, false};
  search.step = search.x;
  while (true) {
    const Verdict verdict = judge_trial_point(df1, df2, search.x, alpha);
    // A difference that is not a number ends the search where it stands.
    if (verdict == Verdict::kWithinTolerance || verdict == Verdict::kUnordered) return search.x;
    if (search_step(search, verdict) == StepResult::kStuck) return search.x;
  }
}

}  // namespace gcrcrit::probability
