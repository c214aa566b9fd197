// The largest eigenvalue of a real Wishart matrix: one certified value of
// the distribution function at p = 10, and the 5 % critical value (the
// upper quantile of 0.05, to a full double) at p = 10, 50 and 150, each
// with n = 2p through the evaluator on the calling thread.
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/wishart_max_benchmark

#include <benchmark/benchmark.h>

#include "gcrcrit/evaluator.h"

namespace {

gcrcrit::Certified wishart_max(double p, double n, const gcrcrit::Question& question,
                               double argument) {
  const double p_column[] = {p}, n_column[] = {n}, sigma2[] = {1.0}, x[] = {argument};
  gcrcrit::Certified value{};
  gcrcrit::evaluate(gcrcrit::wishart_max_law(), question, {"", {p_column, n_column, sigma2}, x},
                    {.threads = 1}, [&value](std::size_t, const gcrcrit::PointResult& point) {
                      value = point.value;
                      return true;
                    });
  return value;
}

void Cdf(benchmark::State& state) {
  const double p = static_cast<double>(state.range(0));
  const gcrcrit::Question cdf{gcrcrit::Function::kProbability, true, false};
  // The median of the largest eigenvalue lies near (sqrt(n) + sqrt(p))^2.
  const double x = 5.8 * p;
  for (auto _ : state) benchmark::DoNotOptimize(wishart_max(p, 2 * p, cdf, x));
}
BENCHMARK(Cdf)->Arg(10)->Unit(benchmark::kMillisecond);

void CriticalValue(benchmark::State& state) {
  const double p = static_cast<double>(state.range(0));
  const gcrcrit::Question upper{gcrcrit::Function::kQuantile, false, false};
  for (auto _ : state) benchmark::DoNotOptimize(wishart_max(p, 2 * p, upper, 0.05));
}
BENCHMARK(CriticalValue)->Arg(10)->Arg(50)->Arg(150)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
