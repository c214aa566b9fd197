#pragma once
// Internal to the probability library: the fast form of the incomplete beta sum
// that PROBF uses once its hypergeometric series would run too long.
//
//   beta_fraction(p, q, w) = 2F1(p + q, 1; p + 1; w)
//                          = sum over k >= 0 of (p + q)_k / (p + 1)_k * w^k,
//
// the sum in I_w(p, q) = w^p (1 - w)^q / (p B(p, q)) * 2F1(p + q, 1; p + 1; w),
// evaluated by its continued fraction (Abramowitz and Stegun 26.5.8)
//
//   1 / (1 + d1 / (1 + d2 / (1 + ...))),
//   d(2j+1) = -(p + j)(p + q + j) w / ((p + 2j)(p + 2j + 1)),
//   d(2j)   = j (q - j) w / ((p + 2j - 1)(p + 2j)),
//
// with the modified Lentz method.  The fraction converges quickly for
// w < (p + 1)/(p + q + 2), within a few thousand iterations even where p and q
// are in the billions and w lies at that bound, the worst place.  Above the bound
// it converges more slowly the farther w lies (some 3e4 iterations at a tenth of
// the bound for q near 0 and p = 1e6), and the caller uses the complement
// I_w(p, q) = 1 - I_(1-w)(q, p) where that loses no digits.  The coefficients are
// formed as products of ratios, so that parameters up to about 1e307 do not
// overflow.  Relative accuracy about 1e-15 below the bound, 1e-9 above it.  After
// kFractionIterations without convergence the last convergent is returned,
// flagged as not converged.

#include <cmath>
#include <cstdint>
#include <limits>

namespace gcrcrit::probability::detail {

inline constexpr std::int32_t kFractionIterations = 30000;

struct FractionValue {
  double value;
  std::int32_t iterations;
  bool converged;
};

// The constants of the continued fraction.
namespace fraction {

// Lentz's guard: a partial denominator this small is replaced by it, so that the
// recurrences never divide by zero.
inline constexpr double kTiny = 1e-300;
// A convergent that changes the value by less than four units in the last place
// ends the fraction; rounding keeps the ratio from settling at exactly 1.
inline constexpr double kConvergence = 4.0 * std::numeric_limits<double>::epsilon();

inline double guarded(double v) {
  return std::fabs(v) < kTiny ? kTiny : v;
}

}  // namespace fraction

inline FractionValue beta_fraction(double p, double q, double w) {
  const double pq = p + q;
  double c = 1.0;
  double d = 1.0 / fraction::guarded(1.0 - (pq / (p + 1.0)) * w);
  double h = d;
  for (std::int32_t j = 1; j <= kFractionIterations; ++j) {
    const double dj = static_cast<double>(j);
    const double even = (dj / (p + 2.0 * dj - 1.0)) * (((q - dj) / (p + 2.0 * dj)) * w);
    d = 1.0 / fraction::guarded(1.0 + even * d);
    c = fraction::guarded(1.0 + even / c);
    h = h * (d * c);
    const double odd = -((p + dj) / (p + 2.0 * dj)) * (((pq + dj) / (p + 2.0 * dj + 1.0)) * w);
    d = 1.0 / fraction::guarded(1.0 + odd * d);
    c = fraction::guarded(1.0 + odd / c);
    const double change = d * c;
    h = h * change;
    if (std::fabs(change - 1.0) <= fraction::kConvergence) return {h, j, true};
  }
  return {h, kFractionIterations, false};
}

}  // namespace gcrcrit::probability::detail
