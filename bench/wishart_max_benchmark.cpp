// The largest eigenvalue of a Wishart matrix: one certified value of the
// distribution function at p = 10, and the 5 % critical value (the upper
// quantile of 0.05, to a full double) at p = 10, 50 and 150, each with
// n = 2p, for the real matrix (beta 1) and the complex one (beta 2), through
// the evaluator on the calling thread.
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/wishart_max_benchmark

#include <benchmark/benchmark.h>

#include "gcrcrit/evaluator.h"

namespace {

gcrcrit::Certified wishart_max(double p, double n, double beta, const gcrcrit::Question& question,
                               double argument) {
  const double p_column[] = {p}, n_column[] = {n}, sigma2[] = {1.0}, field[] = {beta},
               x[] = {argument};
  gcrcrit::Certified value{};
  gcrcrit::evaluate(gcrcrit::wishart_max_law(), question,
                    {"", {p_column, n_column, sigma2, field}, x},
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
  const double beta = static_cast<double>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(wishart_max(p, 2 * p, beta, cdf, x));
}
BENCHMARK(Cdf)->Args({10, 1})->Args({10, 2})->Unit(benchmark::kMillisecond);

void CriticalValue(benchmark::State& state) {
  const double p = static_cast<double>(state.range(0));
  const gcrcrit::Question upper{gcrcrit::Function::kQuantile, false, false};
  const double beta = static_cast<double>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(wishart_max(p, 2 * p, beta, upper, 0.05));
}
BENCHMARK(CriticalValue)
    ->ArgsProduct({{10, 50, 150}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
