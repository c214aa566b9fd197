// The dialog's methods of finding a critical value.

#include "classic/methods/methods.h"

#include <limits>

#include "classic/gcr/coefficients.h"
#include "classic/gcr/gcr.h"
#include "classic/gcr/gcrinv.h"
#include "classic/runtime/run_end.h"
#include "exact/exact.h"

namespace gcrcrit {
namespace {

static_assert(kNoResult == gcr::kNoResult, "one no-result value for every method");

// The decimals of the dialog's critical-value field: the exact value is proven
// to the digit that is printed.
constexpr int kPrintedDecimals = 5;

bool is_proper_level(double alpha) {
  return alpha > 0.0 && alpha < 1.0;
}

double proven_printed_value(std::int32_t s, double m, std::int32_t n, double alpha) {
  const exact::Parameters parameters{s, m, static_cast<double>(n)};
  return exact::rounded_critical_value(parameters, alpha, kPrintedDecimals).value_or(kNoResult);
}

// The classic value, or nullopt where the classic route ends the run with an
// elementary-function stop: such a request is given to the exact method, which
// answers it or declines, so that one request does not end a batch.  The other
// ends of the classic route (s below 1) go on.
std::optional<double> classic_unless_stopped(std::int32_t s, double m, std::int32_t n,
                                             double alpha) {
  try {
    return gcr::GCRINV(s, m, n, alpha);
  } catch (const run::Ended& ended) {
    if (ended.outcome().status != run::kElementaryStopStatus) throw;
    return std::nullopt;
  }
}

}  // namespace

double classic_critical_value(std::int32_t s, double m, std::int32_t n, double alpha) {
  return gcr::GCRINV(s, m, n, alpha);
}

double classic_distribution(std::int32_t s, double m, std::int32_t n, double x) {
  if (s >= 2) {
    gcr::COEFGN(s, m, n);
    if (gcr::coefficients_overflowed()) return std::numeric_limits<double>::quiet_NaN();
  }
  return gcr::GCR(s, m, n, x);
}

std::optional<double> exact_distribution(int s, double m, double n, double x) {
  const auto enclosure = exact::distribution(exact::Parameters{s, m, n}, x);
  if (!enclosure) return std::nullopt;
  return enclosure->midpoint;
}

std::optional<double> exact_critical_value(int s, double m, double n, double alpha) {
  return exact::critical_value(exact::Parameters{s, m, n}, alpha);
}

double validated_critical_value(std::int32_t s, double m, std::int32_t n, double alpha) {
  const std::optional<double> classic = classic_unless_stopped(s, m, n, alpha);
  if (!classic) return certified_critical_value(s, m, n, alpha);
  if (s < 2 || !is_proper_level(alpha)) return *classic;
  if (*classic != kNoResult) {
    const exact::Parameters parameters{s, m, static_cast<double>(n)};
    return exact::checked_critical_value(parameters, alpha, *classic, kPrintedDecimals)
        .value_or(kNoResult);
  }
  return proven_printed_value(s, m, n, alpha);
}

double certified_critical_value(std::int32_t s, double m, std::int32_t n, double alpha) {
  // s below 1 has no distribution: the classic route writes its message and stops.
  if (s < 1) return gcr::GCRINV(s, m, n, alpha);
  if (alpha >= 1.0) return 0.0;
  if (alpha <= 0.0) return 1.0;
  return proven_printed_value(s, m, n, alpha);
}

}  // namespace gcrcrit
