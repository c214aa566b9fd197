#include "library/critical_value.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "exact/cancellation.h"
#include "library/certified.h"

namespace gcrcrit::library {
namespace {

// The bounds below are computed in doubles with an error below 2^-52 (a few
// roundings of values of at most 1 + 0.001, and 0.001 itself), and widened
// by this margin, which keeps them outside the exact bounds.
constexpr double kBoundMargin = 0x1p-50;

// A value the engine gave up on because the caller asked it to stop was
// cancelled, not declined.
Certified not_certified() {
  return declined(exact::cancellation_requested() ? Status::kCancelled : Status::kBudgetSpent);
}

// value with the bounds widened by the margin and cut to the unit interval.
Certified within_unit_interval(double value, double lower, double upper) {
  return {value, std::max(0.0, lower - kBoundMargin), std::min(1.0, upper + kBoundMargin),
          Status::kCertified};
}

// The quantile lies within 0.001 of an accepted x*.
Certified candidate_enclosure(double candidate) {
  static_assert(exact::kValidationRadiusDecimals == 3);
  return within_unit_interval(candidate, candidate - 0.001, candidate + 0.001);
}

// The cell (k -+ 1/2) 10^-decimals of the double nearest k 10^-decimals.
Certified cell_enclosure(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);  // exact: decimals <= 9
  const double k = std::round(value * scale);
  return within_unit_interval(value, (k - 0.5) / scale, (k + 0.5) / scale);
}

}  // namespace

Certified accepted_candidate(const exact::Parameters& parameters, double alpha, double candidate) {
  if (!exact::accepts(parameters)) return declined(Status::kBeyondDomain);
  if (exact::validate_test(parameters, alpha, candidate) != exact::Validation::kValid) {
    return not_certified();
  }
  return candidate_enclosure(candidate);
}

Certified critical_value_to_decimals(const exact::Parameters& parameters, double alpha,
                                     int decimals, double candidate) {
  if (!exact::accepts(parameters)) return declined(Status::kBeyondDomain);
  const std::optional<double> value =
      std::isfinite(candidate)
          ? exact::checked_critical_value(parameters, alpha, candidate, decimals)
          : exact::rounded_critical_value(parameters, alpha, decimals);
  if (!value) return not_certified();
  const Certified cell = cell_enclosure(*value, decimals);
  if (!(std::isfinite(candidate) && *value == candidate)) return cell;
  // The candidate itself: accepted, or the value of the cell it happens to
  // fall on.  Either way the quantile lies in one of the two enclosures.
  const Certified accepted = candidate_enclosure(candidate);
  return {candidate, std::min(cell.lower, accepted.lower), std::max(cell.upper, accepted.upper),
          Status::kCertified};
}

}  // namespace gcrcrit::library
