#include "exact/double_precision.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "exact/logit.h"

namespace gcrcrit::exact {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Series are cut when a term falls this far below their sum, and given up
// after this many terms.
constexpr double kSeriesTolerance = 0x1p-56;
constexpr long kMaximumTerms = 1000000;

// glibc's re-entrant log-gamma (std::lgamma writes the global signgam).
double log_gamma(double z) {
  int sign = 0;
  return lgamma_r(z, &sign);
}

// The terms of sum_k (p)_k / (q)_k z^k, followed one at a time.
class PositiveSeries {
 public:
  PositiveSeries(double p, double q, double z) : p_(p), q_(q), z_(z) {}

  // Takes one more term; true once the rest is negligible.
  bool step() {
    const double ratio = z_ * (p_ + terms_) / (q_ + terms_);
    term_ *= ratio;
    sum_ += term_;
    terms_ += 1.0;
    return ratio < 1.0 && term_ < kSeriesTolerance * sum_;
  }
  double sum() const { return sum_; }

 private:
  double p_, q_, z_;
  double terms_ = 0.0;
  double term_ = 1.0;
  double sum_ = 1.0;
};

// log B_x(a, b), 0 < x < 1: whichever of the series of B_x and of its
// complement settles first, followed side by side; NaN when neither does.
double log_incomplete_beta(double a, double b, double x) {
  PositiveSeries direct(a + b, a + 1.0, x), reflected(a + b, b + 1.0, 1.0 - x);
  const double log_weight = a * std::log(x) + b * std::log1p(-x);
  for (long k = 0; k < kMaximumTerms; ++k) {
    if (direct.step()) return log_weight - std::log(a) + std::log(direct.sum());
    if (reflected.step()) {
      const double log_beta = log_gamma(a) + log_gamma(b) - log_gamma(a + b);
      const double log_complement = log_weight - std::log(b) + std::log(reflected.sum());
      return log_beta + std::log1p(-std::exp(log_complement - log_beta));
    }
  }
  return kNaN;
}

// Pfaffian of the skew matrix of even order `order` (row-major, full storage),
// destroying it: skew elimination with full pivoting.
double skew_pfaffian(std::vector<double>& a, int order) {
  const auto at = [&](int i, int j) -> double& {
    return a[static_cast<std::size_t>(i) * static_cast<std::size_t>(order) +
             static_cast<std::size_t>(j)];
  };
  const auto exchange = [&](int p, int q) {
    for (int r = 0; r < order; ++r) std::swap(at(p, r), at(q, r));
    for (int r = 0; r < order; ++r) std::swap(at(r, p), at(r, q));
  };
  double result = 1.0;
  for (int k = 0; k + 1 < order; k += 2) {
    int best_i = k, best_j = k + 1;
    for (int i = k; i < order; ++i) {
      for (int j = i + 1; j < order; ++j) {
        if (std::fabs(at(i, j)) > std::fabs(at(best_i, best_j))) {
          best_i = i;
          best_j = j;
        }
      }
    }
    if (best_i != k) {
      exchange(k, best_i);
      result = -result;
      if (best_j == k) best_j = best_i;
    }
    if (best_j != k + 1) {
      exchange(k + 1, best_j);
      result = -result;
    }
    const double pivot = at(k, k + 1);
    result *= pivot;
    if (pivot == 0.0) return 0.0;
    for (int i = k + 2; i < order; ++i) {
      const double first = at(k + 1, i) / pivot;
      const double second = at(k, i) / pivot;
      for (int j = k + 2; j < order; ++j) {
        at(i, j) += first * at(k, j) - second * at(k + 1, j);
      }
    }
  }
  return result;
}

// A ladder of integrals scaled by its anchor's value: B_x(a + k, b) / B_x(A, b)
// downwards from A = a + count - 1, or B_x(a, b + k) / B_x(a, b) upwards.
// Returns log B_x at the anchor.
double scaled_ladder(std::vector<double>& values, double a, double b, int count, double x,
                     bool second_parameter) {
  values.assign(static_cast<std::size_t>(count), 0.0);
  const double log_x = std::log(x), log_complement = std::log1p(-x);
  if (!second_parameter) {
    const double top = a + static_cast<double>(count - 1);
    const double log_anchor = log_incomplete_beta(top, b, x);
    double weight = std::exp(top * log_x + b * log_complement - log_anchor);
    values.back() = 1.0;
    for (int k = count - 2; k >= 0; --k) {
      const double shape = a + static_cast<double>(k);
      weight /= x;
      const auto index = static_cast<std::size_t>(k);
      values[index] = ((shape + b) * values[index + 1] + weight) / shape;
    }
    return log_anchor;
  }
  const double log_anchor = log_incomplete_beta(a, b, x);
  double weight = std::exp(a * log_x + b * log_complement - log_anchor);
  values.front() = 1.0;
  for (int k = 0; k + 1 < count; ++k) {
    const double shape = b + static_cast<double>(k);
    const auto index = static_cast<std::size_t>(k);
    values[index + 1] = (shape * values[index] + weight) / (a + shape);
    weight *= 1.0 - x;
  }
  return log_anchor;
}

}  // namespace

DoublePrecisionDistribution::DoublePrecisionDistribution(int s, double m, double n)
    : s_(s), m_(m), n_(n), log_constant_(log_gamma(static_cast<double>(s) + 1.0)) {
  for (int j = 0; j < s; ++j) {
    const double half = 0.5 * static_cast<double>(j);
    log_constant_ -= log_gamma(m + 1.0 + half) + log_gamma(n + 1.0 + half) + log_gamma(1.5 + half) -
                     log_gamma(m + n + 1.5 + 0.5 * s + half) - log_gamma(1.5);
  }
}

double DoublePrecisionDistribution::fill_matrix(std::vector<double>& matrix, double x,
                                                bool upper) const {
  // b_i = B_x(m + 1 + i, n + 1) and c_k = B_x(2m + 2 + k, 2n + 2), or g_i and
  // d_k in the second parameter, scaled by w = b at its anchor and c by w^2.
  std::vector<double> single, paired;
  const double log_scale = scaled_ladder(single, m_ + 1.0, n_ + 1.0, s_, x, upper);
  const double log_paired =
      scaled_ladder(paired, 2.0 * m_ + 2.0, 2.0 * n_ + 2.0, 2 * s_ - 1, x, upper);
  const double paired_scale = std::exp(log_paired - 2.0 * log_scale);
  for (double& value : paired) value *= paired_scale;

  const int order = s_ + s_ % 2;
  matrix.assign(static_cast<std::size_t>(order) * static_cast<std::size_t>(order), 0.0);
  const auto set = [&](int i, int j, double value) {
    matrix[static_cast<std::size_t>(i) * static_cast<std::size_t>(order) +
           static_cast<std::size_t>(j)] = value;
    matrix[static_cast<std::size_t>(j) * static_cast<std::size_t>(order) +
           static_cast<std::size_t>(i)] = -value;
  };
  const double first_factor = upper ? n_ : m_;
  for (int i = 0; i < s_; ++i) {
    const double b_i = single[static_cast<std::size_t>(i)];
    double u = 0.5 * b_i * b_i;
    for (int j = i; j <= s_ - 2; ++j) {
      const double c = paired[static_cast<std::size_t>(i + j)];
      const double numerator = (first_factor + static_cast<double>(j + 1)) * u;
      u = (upper ? numerator + c : numerator - c) / (m_ + n_ + static_cast<double>(j + 2));
      set(i, j + 1, b_i * single[static_cast<std::size_t>(j + 1)] - 2.0 * u);
    }
    if (s_ % 2 == 1) set(i, s_, b_i);
  }
  return log_scale;
}

double DoublePrecisionDistribution::evaluate(double x) const {
  if (!(x > 0.0)) return std::isnan(x) ? kNaN : 0.0;
  if (x >= 1.0) return 1.0;
  const bool upper = x > 0.5;
  std::vector<double> matrix;
  const double log_scale = fill_matrix(matrix, x, upper);
  double pfaffian = skew_pfaffian(matrix, s_ + s_ % 2);
  // The determinant of the change from t^i to (1-t)^i.
  if (upper && (s_ / 2) % 2 == 1) pfaffian = -pfaffian;
  return pfaffian * std::exp(log_constant_ + static_cast<double>(s_) * log_scale);
}

double DoublePrecisionDistribution::logit_gap(double t, double level_logit) const {
  // P = 0 or 1 in double precision (beyond e^-745 or within 2^-53 of 1) is
  // far from any level: a large gap of the right sign, as in the certified
  // search.
  const double p = evaluate(point_of_logit(t));
  if (p <= 0.0) return -kUnboundedGap;
  if (p >= 1.0) return kUnboundedGap;
  return logit_of(p) - level_logit;
}

// The Illinois form of regula falsi on a bracket found by doubling steps from
// t = 0: logit P is nearly linear in t at both ends, so that both take a few
// steps; the slope from a central difference at the root.
std::optional<DoublePrecisionDistribution::Root> DoublePrecisionDistribution::solve(
    double level_logit) const {
  constexpr double kLowest = -690.0, kHighest = 36.0;
  constexpr int kMaximumSteps = 100;
  constexpr double kTolerance = 0x1p-44;
  constexpr double kDifferenceStep = 0x1p-16;
  double a = 0.0, fa = logit_gap(a, level_logit);
  if (!std::isfinite(fa)) return std::nullopt;
  const double direction = fa < 0.0 ? 1.0 : -1.0;
  double b = a, fb = fa;
  for (double step = 2.0; (fb < 0.0) == (fa < 0.0) && fb != 0.0; step *= 2.0) {
    a = b;
    fa = fb;
    if (a == kLowest || a == kHighest) return std::nullopt;
    b = std::fmax(kLowest, std::fmin(kHighest, a + direction * step));
    fb = logit_gap(b, level_logit);
    if (!std::isfinite(fb)) return std::nullopt;
  }
  double root = b;
  int side = 0;
  for (int i = 0; i < kMaximumSteps && fb != 0.0; ++i) {
    if (std::fabs(b - a) <= kTolerance * (1.0 + std::fabs(root))) break;
    root = (fa * b - fb * a) / (fa - fb);
    const double value = logit_gap(root, level_logit);
    if (!std::isfinite(value)) return std::nullopt;
    if (value == 0.0) break;
    if ((value < 0.0) == (fb < 0.0)) {
      b = root;
      fb = value;
      if (side == -1) fa *= 0.5;
      side = -1;
    } else {
      a = root;
      fa = value;
      if (side == +1) fb *= 0.5;
      side = +1;
    }
  }
  const double h = kDifferenceStep * (1.0 + std::fabs(root));
  const double slope =
      (logit_gap(root + h, level_logit) - logit_gap(root - h, level_logit)) / (2.0 * h);
  if (!std::isfinite(slope) || !(slope > 0.0)) return std::nullopt;
  return Root{root, point_of_logit(root), slope};
}

}  // namespace gcrcrit::exact
