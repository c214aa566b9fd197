#pragma once
// Internal to the probability library: the bounds up to which PROBF sums its
// hypergeometric series term by term and F walks upward in equal steps.  They
// cover every ordinary request; beyond them the series would need about
// 37/(1 - y) terms and the walk about (critical value)/(first step) steps, so
// PROBF takes the same sum from its continued fraction and the walk doubles its
// step.

#include <cmath>
#include <cstdint>
#include <numbers>

namespace gcrcrit::probability::detail {

inline constexpr std::int32_t kSeriesTermBound = 100000;
inline constexpr std::int32_t kWalkStepBound = 10000;

// The series stops when a term falls below half a unit in the last place of the
// sum.  No term exceeds 1, so after k terms that is below 2^-53 (k + 1).  The
// natural logarithm of twice that bound at k = kSeriesTermBound,
// ln 2^-52 + ln(kSeriesTermBound + 1), with one unit of margin for the rounding
// of the terms: a series whose k-th term is provably above it cannot stop within
// the bound.
inline constexpr double kLogHalfUnitOfOne = -52.0 * std::numbers::ln2;
inline const double kLogLastTermBound =
    kLogHalfUnitOfOne + std::log(static_cast<double>(kSeriesTermBound) + 1.0) + 1.0;

}  // namespace gcrcrit::probability::detail
