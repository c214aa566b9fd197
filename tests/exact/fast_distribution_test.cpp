// The double-double evaluator: its balls hold P(x) (from the Arb evaluator at
// high precision) over the range it takes, they are narrow enough to decide
// the questions it is meant for, and it falls back where it must.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "exact/ball.h"
#include "exact/distribution.h"
#include "exact/double_double.h"
#include "exact/exact.h"
#include "exact/fast_distribution.h"

namespace gcrcrit::exact {
namespace {

// P(x) by the Arb evaluator, far narrower than any double-double ball.
void reference_probability(Ball& probability, const Parameters& p, double x) {
  LargestRootDistribution exact(p.s, p.m, p.n);
  Ball point;
  arb_set_d(point, x);
  ASSERT_TRUE(exact.evaluate(probability, point, 1024, 1.0e12));
  ASSERT_GE(arb_rel_accuracy_bits(probability), 200);
}

TEST(FastDistribution, HoldsTheArbValueAtRandomPoints) {
  std::mt19937_64 random(29);
  std::uniform_int_distribution<int> roots(1, kMaximumFastRoots), halves(-1, 50);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int decided = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const Parameters p{roots(random), halves(random) / 2.0,
                       std::round(std::pow(10.0, 4.0 * unit(random)))};
    // Points from the far lower tail to next to 1, in the logit.
    const double t = -12.0 + 24.0 * unit(random);
    const double x = 1.0 / (1.0 + std::exp(-t));
    LargestRootDistribution exact(p.s, p.m, p.n);
    FastDistribution fast(p);
    Ball probability, reference;
    if (!fast.evaluate(probability, x, exact)) continue;
    reference_probability(reference, p, x);
    EXPECT_TRUE(arb_contains(probability, reference))
        << "s=" << p.s << " m=" << p.m << " n=" << p.n << " x=" << x;
    EXPECT_GT(fast.last_work(), 0.0);
    if (arb_rel_accuracy_bits(probability) >= 24) ++decided;
  }
  // Most points give the two dozen bits a size check needs.
  EXPECT_GT(decided, 200);
}

}  // namespace
}  // namespace gcrcrit::exact
