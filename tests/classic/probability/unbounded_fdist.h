#pragma once
// Reference for the tests and the switch-over evidence: the classic PROBF and F
// with no bound on the series or on the upward walk.  Their cost grows without limit (a series of
// about 37/(1 - y) terms, a walk of about (critical value)/(first step) steps), so callers give
// them only requests they can finish.  The search returns the trial point when the step no longer
// moves it, as the library's F does.

#include <cmath>
#include <cstdint>

#include "classic/probability/loggamma.h"
#include "classic/runtime/elementary.h"

namespace gcrcrit::probability::unbounded {

// What one evaluation or one search cost.
struct Work {
  std::int64_t longest_series = 0;  // terms of the longest series summed
  std::int64_t evaluations = 0;     // PROBF calls of the search
  std::int64_t walk_steps = 0;      // upward steps before the first overshoot
};

inline double PROBF(double df1, double df2, double x, Work* work = nullptr) {
  if (df1 * df2 * x <= 0.0) return 1.0;
  double a, b, y, z;
  if (x >= 1.0) {
    a = df1 / 2.0;
    b = df2 / 2.0;
    y = b / (a * x + b);
    z = a * x / (a * x + b);
  } else {
    a = df2 / 2.0;
    b = df1 / 2.0;
    y = b * x / (b * x + a);
    z = a / (b * x + a);
  }
  const double s = a + b;
  double sum = 1.0;
  double term = 1.0;
  double k = 0.0;
  std::int64_t terms = 0;
  while (true) {
    const double previous = sum;
    term = term * (s + k) / (b + 1.0 + k) * y;
    sum = sum + term;
    k = k + 1.0;
    ++terms;
    if (!(sum - previous > 0.0)) break;
  }
  if (work != nullptr && terms > work->longest_series) work->longest_series = terms;
  const double l = b * math::log(y) + a * math::log(z) + DLOGG(s) - DLOGG(a) - DLOGG(b);
  const double r = math::exp(l) * sum / b;
  return x < 1.0 ? 1.0 - r : r;
}

// observe(x, q) sees every trial point and its probability, in order.
template <typename Observer>
double F(double df1, double df2, double alpha, Observer&& observe, Work* work = nullptr) {
  if (alpha <= 0.0 || alpha > 1.0) return 1.0e38;
  if (df1 == 0.0 || !std::isfinite(df1) || df2 == 0.0 || !std::isfinite(df2)) return 1.0e38;
  double t = math::log(1.0 / alpha);
  t = math::sqrt(df2) * t;
  double x = t / math::sqrt(df1);
  double d = x;
  bool passed = false;
  while (true) {
    const double q = PROBF(df1, df2, x, work);
    observe(x, q);
    if (work != nullptr) ++work->evaluations;
    if (std::fabs(q - alpha) <= 1e-14) return x;
    if (q > alpha) {
      if (!passed && work != nullptr) ++work->walk_steps;
      if (x + d == x) return x;
      x = x + d;
    } else if (q < alpha) {
      passed = true;
      d = d / 2.0;
      if (x - d == x) return x;
      x = x - d;
    } else {
      return x;
    }
  }
}

inline double F(double df1, double df2, double alpha, Work* work = nullptr) {
  return F(
      df1, df2, alpha, [](double, double) {}, work);
}

// The critical value of the greatest root for s = 1 from an F quantile, as the
// dialog computes it: y = f (2m + 2)/(2n + 2), then y/(y + 1).
template <typename Quantile>
double beta_critical_value(double m, std::int32_t n, double alpha, Quantile&& quantile) {
  const double df1 = 2.0 * m + 2.0;
  const double df2 = 2.0 * static_cast<double>(n) + 2.0;
  const double y = quantile(df1, df2, alpha) * (df1 / df2);
  return y / (y + 1.0);
}

}  // namespace gcrcrit::probability::unbounded
