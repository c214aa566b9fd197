// Random draws of the largest root: 10^5 draws of each of a few laws follow
// the certified CDF (a Kolmogorov-Smirnov test at a fixed seed), and a seed
// gives the same bits on every machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "gcrcrit/evaluator.h"
#include "gcrcrit/sampler.h"

namespace gcrcrit {
namespace {

// The certified CDF at every point of `x`, as one batch.
std::vector<double> cdf_at(const LargestRoot& root, const std::vector<double>& x) {
  const double s[] = {static_cast<double>(root.s())}, m[] = {root.m()}, n[] = {root.n()};
  std::vector<double> cdf(x.size());
  const Question probability{Function::kProbability, true, false};
  const auto summary = evaluate_into(largest_root_law(), probability, {"", {s, m, n}, x},
                                     {.errors = ErrorPolicy::kThrow}, {.values = cdf});
  EXPECT_EQ(summary.count(Status::kCertified), x.size());
  return cdf;
}

// sup |F_N - F| of sorted draws.
double kolmogorov_distance(const std::vector<double>& sorted, const std::vector<double>& cdf) {
  const double size = static_cast<double>(sorted.size());
  double distance = 0.0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    distance = std::max({distance, (static_cast<double>(i) + 1.0) / size - cdf[i],
                         cdf[i] - static_cast<double>(i) / size});
  }
  return distance;
}

struct Law {
  int s;
  double m, n;
};

// The one-root law (a beta variable), the polynomial law of s = 2, a design
// (3 responses, 3 hypothesis and 36 error degrees of freedom), shapes below 1
// next to m = -1, and a larger s with real m and n.
constexpr Law kLaws[] = {
    {1, 0.5, 3.0}, {2, 0.0, 1.0}, {3, -0.5, 16.0}, {4, -0.9, 0.2}, {12, 2.25, 40.5}};

TEST(Sampler, DrawsFollowTheCertifiedCdf) {
  constexpr std::size_t kDraws = 100000;
  // The Kolmogorov distribution's 0.999 quantile, 1.9495, over sqrt(N): at
  // the 0.1 % level a correct sampler fails one law in a thousand seeds; the
  // seed is fixed, so the test is deterministic.
  const double critical = 1.9495 / std::sqrt(static_cast<double>(kDraws));
  for (const auto& law : kLaws) {
    SCOPED_TRACE(testing::Message() << "s = " << law.s << ", m = " << law.m << ", n = " << law.n);
    const LargestRoot root(law.s, law.m, law.n);
    LargestRootSampler sampler(root, 20270102);
    std::vector<double> draws(kDraws);
    sampler.draw(draws);
    std::sort(draws.begin(), draws.end());
    EXPECT_GT(draws.front(), 0.0);
    EXPECT_LT(draws.back(), 1.0);
    EXPECT_LT(kolmogorov_distance(draws, cdf_at(root, draws)), critical);
  }
}

// A sampler whose model were off by a half in m (the usual slip between the
// weight's exponent and the beta shape) is caught: its draws of the law with
// m + 1/2 fail the test against the law with m.
TEST(Sampler, KolmogorovTestSeesAShiftedShape) {
  constexpr std::size_t kDraws = 100000;
  const LargestRoot root(3, -0.5, 16.0);
  LargestRootSampler sampler(LargestRoot(3, 0.0, 16.0), 20270102);
  std::vector<double> draws(kDraws);
  sampler.draw(draws);
  std::sort(draws.begin(), draws.end());
  EXPECT_GT(kolmogorov_distance(draws, cdf_at(root, draws)),
            1.9495 / std::sqrt(static_cast<double>(kDraws)));
}

TEST(Sampler, SeedGivesTheSameBitsEverywhere) {
  const LargestRoot root(3, -0.5, 16.0);
  LargestRootSampler first(root, 42);
  LargestRootSampler second(root, 42);
  std::vector<double> batch(5);
  first.draw(batch);
  // Drawn one at a time, the stream is the same.
  for (double value : batch)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(second.draw()), std::bit_cast<std::uint64_t>(value));
  // The bits of seed 42, as every platform gives them: the generator and
  // every step to a draw are IEEE arithmetic alone.
  const std::uint64_t expected[] = {4596845977396268623ULL, 4596546143305107443ULL,
                                    4598759182711869737ULL, 4595924981241818318ULL,
                                    4593705179464890150ULL};
  for (std::size_t i = 0; i < batch.size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(batch[i]), expected[i]) << i << ": " << batch[i];
  }
  LargestRootSampler other(root, 43);
  EXPECT_NE(other.draw(), batch[0]);
}

TEST(Sampler, CallersUniformsGiveTheSeededDraws) {
  const LargestRoot root(5, 1.5, 3.0);
  Xoshiro256 generator(7);
  std::vector<double> from_source(50);
  draw_largest_root(
      root, [&generator] { return generator.uniform(); }, from_source);
  LargestRootSampler sampler(root, 7);
  std::vector<double> seeded(50);
  sampler.draw(seeded);
  EXPECT_EQ(from_source, seeded);
}

TEST(Sampler, UniformOutsideItsRangeIsRefused) {
  const LargestRoot root(2, 0.0, 1.0);
  for (double bad : {1.0, -0.25, std::numeric_limits<double>::quiet_NaN()}) {
    std::vector<double> draws(1);
    EXPECT_THROW(draw_largest_root(
                     root, [bad] { return bad; }, draws),
                 InvalidArgument)
        << bad;
  }
}

}  // namespace
}  // namespace gcrcrit
