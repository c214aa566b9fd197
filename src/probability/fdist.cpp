#include "probability/fdist.h"

#include <cmath>

#include "probability/loggamma.h"
#include "runtime/elementary.h"

namespace gcrcrit::probability {
namespace {

constexpr double kTolerance = 1e-14;
constexpr double kUnusable = 1.0e38;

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

// One term of the hypergeometric series: the next term from the current one.
double next_term(double term, double s, double b, double k, double y) {
  return term * (s + k) / (b + 1.0 + k) * y;
}

// sum over k >= 0 of (a + b)_k / (b + 1)_k * y^k, until adding a term no longer
// increases the stored sum.
double sum_series(const BetaTail& t) {
  const double s = t.a + t.b;
  double sum = 1.0;
  double term = 1.0;
  double k = 0.0;
  while (true) {
    const double previous = sum;
    term = next_term(term, s, t.b, k, t.y);
    sum = sum + term;
    k = k + 1.0;
    if (!(sum - previous > 0.0)) return sum;
  }
}

double incomplete_beta(const BetaTail& t) {
  const double sum = sum_series(t);
  const double s = t.a + t.b;
  const double log_y = math::log(t.y);
  const double log_z = math::log(t.z);
  const double log_prefactor = t.b * log_y + t.a * log_z + DLOGG(s) - DLOGG(t.a) - DLOGG(t.b);
  return math::exp(log_prefactor) * sum / t.b;
}

// A degree of freedom for which the distribution is degenerate or undefined.
bool unusable_degrees_of_freedom(double df) {
  return df == 0.0 || !std::isfinite(df);
}

// The state of the critical-value search: the trial point and the step.
struct Search {
  double x;
  double step;
};

enum class StepResult { kMoved, kStuck };

// One step of the search after the probability q at the trial point: forward by
// the step when the point lies below the critical value (q > alpha), else halve
// the step and move back by it.  kStuck when the step can no longer move the
// point, which is then the answer.
StepResult search_step(Search& search, double q, double alpha) {
  if (q > alpha) {
    if (search.x + search.step == search.x) return StepResult::kStuck;
    search.x = search.x + search.step;
    return StepResult::kMoved;
  }
  search.step = search.step / 2.0;
  if (search.x - search.step == search.x) return StepResult::kStuck;
  search.x = search.x - search.step;
  return StepResult::kMoved;
}

}  // namespace

double PROBF(double df1, double df2, double x) {
  if (df1 * df2 * x <= 0.0) return 1.0;
  const double r = incomplete_beta(orient(df1, df2, x));
  return x < 1.0 ? 1.0 - r : r;
}

double F(double df1, double df2, double alpha) {
  if (alpha <= 0.0 || alpha > 1.0) return kUnusable;
  if (unusable_degrees_of_freedom(df1) || unusable_degrees_of_freedom(df2)) return kUnusable;
  // Start at sqrt(df2/df1) ln(1/alpha); the first step is the same size.
  double t = math::log(1.0 / alpha);
  t = math::sqrt(df2) * t;
  Search search{t / math::sqrt(df1), 0.0};
  search.step = search.x;
  while (true) {
    const double q = PROBF(df1, df2, search.x);
    if (std::fabs(q - alpha) <= kTolerance) return search.x;
    // A difference that is not a number ends the search where it stands.
    if (!(q > alpha) && !(q < alpha)) return search.x;
    if (search_step(search, q, alpha) == StepResult::kStuck) return search.x;
  }
}

}  // namespace gcrcrit::probability
