#include "classic/gcr/gcrinv.h"

#include <array>
#include <cmath>

#include "classic/gcr/search.h"
#include "classic/probability/fdist.h"
#include "classic/runtime/line_writer.h"
#include "classic/runtime/run_end.h"

namespace gcrcrit::gcr {
namespace {

[[noreturn]] void stop_undefined() {
  static constexpr std::array<console::Item, 1> kLayout = {
      console::Literal{" GCR not defined for s < 1. Stopping."}};
  console::write(kLayout);
  run::program_stop();
}

}  // namespace

double beta_critical_value(double m, std::int32_t n, double alpha) {
  const double df1 = 2.0 * m + 2.0;
  const double df2 = 2.0 * static_cast<double>(n) + 2.0;
  const double y = probability::F(df1, df2, alpha) * (df1 / df2);
  // y / (y + 1) is 1 for every |y| beyond 2^53; where the product overflows (F's
  // 1e38 for a level outside (0, 1] with a huge m), the quotient of infinities
  // would be not-a-number, so the limit is returned.
  if (std::isinf(y)) return 1.0;
  return y / (y + 1.0);
}

double series_critical_value(std::int32_t s, double m, std::int32_t n, double alpha) {
  return search::find_critical_value(s, m, n, alpha, search::NoObserver{});
}

double GCRINV(std::int32_t s, double m, std::int32_t n, double alpha) {
  if (s < 1) stop_undefined();
  if (s == 1) return beta_critical_value(m, n, alpha);
  return series_critical_value(s, m, n, alpha);
}

}  // namespace gcrcrit::gcr
