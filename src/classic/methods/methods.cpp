// The dialog's methods of finding a critical value.

#include "classic/methods/methods.h"

#include <cmath>
#include <limits>
#include <optional>

#include "classic/gcr/gcrinv.h"
#include "classic/runtime/run_end.h"
#include "gcrcrit/evaluator.h"

namespace gcrcrit {
namespace {

static_assert(kNoResult == gcr::kNoResult, "one no-result value for every method");

// The decimals of the dialog's critical-value field: the exact value is proven
// to the digit that is printed.
constexpr int kPrintedDecimals = 5;

bool is_proper_level(double alpha) {
  return alpha > 0.0 && alpha < 1.0;
}

// The upper-tail quantile of alpha with its fifth decimal proven, by the
// library's evaluator on the calling thread; where `candidate` is a number,
// the candidate itself where the largest root's check accepts it as the
// critical value of the test it defines.  kNoResult where no value is
// certified.
double evaluated_critical_value(std::int32_t s, double m, std::int32_t n, double alpha,
                                double candidate) {
  const double roots = s, shape_n = n;
  const Points points{{},
                      {{&roots, 1}, {&m, 1}, {&shape_n, 1}},
                      {&alpha, 1},
                      std::isfinite(candidate) ? std::span<const double>(&candidate, 1)
                                               : std::span<const double>()};
  const Options options{.threads = 1, .decimals = kPrintedDecimals};
  double value = kNoResult;
  Status status = Status::kInvalid;
  evaluate_into(largest_root_law(), {Function::kQuantile, false, false}, points, options,
                {.values = {&value, 1}, .statuses = {&status, 1}});
  return status == Status::kCertified ? value : kNoResult;
}

double proven_printed_value(std::int32_t s, double m, std::int32_t n, double alpha) {
  return evaluated_critical_value(s, m, n, alpha, std::numeric_limits<double>::quiet_NaN());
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

double validated_critical_value(std::int32_t s, double m, std::int32_t n, double alpha) {
  const std::optional<double> classic = classic_unless_stopped(s, m, n, alpha);
  if (!classic) return certified_critical_value(s, m, n, alpha);
  if (s < 2 || !is_proper_level(alpha)) return *classic;
  if (*classic != kNoResult) return evaluated_critical_value(s, m, n, alpha, *classic);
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
