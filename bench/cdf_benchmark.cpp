// Cost of one evaluation of P(largest root <= x), certified and in double
// precision, with the error of the double-precision implementation.
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/cdf_benchmark
//
// Points: the exact critical values for alpha = 0.05 over m in {-0.5, 0, 2, 10,
// 25} and n in {1, 10, 100, 1000, 10000} (25 a value of s), computed before
// timing.  Each iteration evaluates all of them once:
//  - Certified/s:N: LargestRootDistribution::evaluate at the engine's base
//    precision for s (8 s + 96 bits in whole limbs), with the distribution made
//    once per parameter set, as within one request;
//  - Double/s:N: DoublePrecisionDistribution::evaluate, likewise;
//  - DoubleDouble/s:N: FastDistribution::evaluate (the certified double-double
//    evaluator, s <= 10), likewise, its constants made before timing as
//    within one request; the counters answered (the share of points it
//    enclosed at all) and median_bits (the correct bits of its balls, where
//    the size check needs at most 24);
//  - Request/s:N: exact::enclose_probability, a whole call as the library
//    makes it (60 correct bits, the normalising constant included).
// The counter per_point is the time of one point, in seconds.  The double-precision figures carry
// its error against the certified midpoint: max_rel_error and median_rel_error (relative to P), and
// wrong_digits, the points with a relative error above 1e-5.
//
// Primitive/...: what any evaluation of the same formula pays per operation, in
// ball arithmetic at 64 and 128 bits (the base precisions for s <= 10) and in
// doubles, one dependent chain of operations so that neither is vectorised:
// MulAdd (the step of every series and of the Pfaffian's updates), Power
// (x^a for a non-integer a, as in the weights x^a (1 - x)^b) and LogGamma (the
// normalising constant).  The counter per_op is the time of one operation.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "exact/ball.h"
#include "exact/distribution.h"
#include "exact/double_precision.h"
#include "exact/exact.h"
#include "exact/fast_distribution.h"

namespace {

using gcrcrit::exact::Parameters;

struct Point {
  Parameters parameters;
  double x;
  double probability;  // the certified midpoint
};

std::vector<Point> critical_points(int s) {
  std::vector<Point> points;
  for (double m : {-0.5, 0.0, 2.0, 10.0, 25.0}) {
    for (double n : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
      const Parameters parameters{s, m, n};
      const auto x = gcrcrit::exact::quantile(parameters, 0.05, gcrcrit::exact::Tail::kUpper);
      if (!x) continue;
      gcrcrit::exact::Ball p;
      if (gcrcrit::exact::enclose_probability(p, parameters, x->value,
                                              gcrcrit::exact::Tail::kLower)) {
        points.push_back({parameters, x->value, arf_get_d(arb_midref(p.get()), ARF_RND_NEAR)});
      }
    }
  }
  return points;
}

// The counter `name`: the time in seconds of one of the `count` things each
// iteration does.
void count_per(benchmark::State& state, const char* name, double count) {
  state.counters[name] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void count_points(benchmark::State& state, std::size_t points) {
  count_per(state, "per_point", static_cast<double>(points));
}

slong base_precision(int s) {
  return (8 * s + 96 + 63) / 64 * 64;
}

void certified(benchmark::State& state, const std::vector<Point>& points) {
  const int s = points.front().parameters.s;
  std::vector<std::unique_ptr<gcrcrit::exact::LargestRootDistribution>> distributions;
  for (const Point& point : points) {
    distributions.push_back(std::make_unique<gcrcrit::exact::LargestRootDistribution>(
        s, point.parameters.m, point.parameters.n));
  }
  gcrcrit::exact::Ball x, probability;
  for (auto _ : state) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      arb_set_d(x, points[i].x);
      distributions[i]->evaluate(probability, x, base_precision(s), 1.0e12);
      benchmark::DoNotOptimize(probability);
    }
  }
  count_points(state, points.size());
}

void double_precision(benchmark::State& state, const std::vector<Point>& points) {
  std::vector<gcrcrit::exact::DoublePrecisionDistribution> distributions;
  for (const Point& point : points) {
    distributions.emplace_back(point.parameters.s, point.parameters.m, point.parameters.n);
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      benchmark::DoNotOptimize(distributions[i].evaluate(points[i].x));
    }
  }
  std::vector<double> errors;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double value = distributions[i].evaluate(points[i].x);
    const double error = std::fabs(value - points[i].probability) / points[i].probability;
    errors.push_back(std::isnan(error) ? HUGE_VAL : error);
  }
  std::sort(errors.begin(), errors.end());
  state.counters["max_rel_error"] = errors.back();
  state.counters["median_rel_error"] = errors[errors.size() / 2];
  state.counters["wrong_digits"] =
      static_cast<double>(errors.end() - std::upper_bound(errors.begin(), errors.end(), 1.0e-5));
  count_points(state, points.size());
}

void double_double(benchmark::State& state, const std::vector<Point>& points) {
  std::vector<std::unique_ptr<gcrcrit::exact::LargestRootDistribution>> exact;
  std::vector<gcrcrit::exact::FastDistribution> distributions;
  std::vector<double> bits;
  gcrcrit::exact::Ball probability;
  for (const Point& point : points) {
    exact.push_back(std::make_unique<gcrcrit::exact::LargestRootDistribution>(
        point.parameters.s, point.parameters.m, point.parameters.n));
    distributions.emplace_back(point.parameters);
    const bool answered = distributions.back().evaluate(probability, point.x);
    bits.push_back(answered ? static_cast<double>(arb_rel_accuracy_bits(probability)) : 0.0);
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      benchmark::DoNotOptimize(distributions[i].evaluate(probability, points[i].x));
    }
  }
  std::sort(bits.begin(), bits.end());
  state.counters["answered"] =
      static_cast<double>(bits.end() - std::upper_bound(bits.begin(), bits.end(), 0.0)) /
      static_cast<double>(bits.size());
  state.counters["median_bits"] = bits[bits.size() / 2];
  count_points(state, points.size());
}

void whole_request(benchmark::State& state, const std::vector<Point>& points) {
  for (auto _ : state) {
    for (const Point& point : points) {
      gcrcrit::exact::Ball p;
      benchmark::DoNotOptimize(gcrcrit::exact::enclose_probability(p, point.parameters, point.x,
                                                                   gcrcrit::exact::Tail::kLower));
    }
  }
  count_points(state, points.size());
}

void count_operations(benchmark::State& state, int operations) {
  count_per(state, "per_op", operations);
}

constexpr int kChain = 1000;

void ball_mul_add(benchmark::State& state, slong prec) {
  gcrcrit::exact::Ball sum, factor, term;
  arb_set_d(factor, 0.999);
  arb_set_d(term, 1.0e-3);
  for (auto _ : state) {
    arb_one(sum);
    for (int i = 0; i < kChain; ++i) {
      arb_mul(sum, sum, factor, prec);
      arb_add(sum, sum, term, prec);
    }
    benchmark::DoNotOptimize(sum);
  }
  count_operations(state, kChain);
}

void double_mul_add(benchmark::State& state) {
  double factor = 0.999;
  double term = 1.0e-3;
  benchmark::DoNotOptimize(factor);
  benchmark::DoNotOptimize(term);
  for (auto _ : state) {
    double sum = 1.0;
    for (int i = 0; i < kChain; ++i) sum = sum * factor + term;
    benchmark::DoNotOptimize(sum);
  }
  count_operations(state, kChain);
}

// A function of one argument that changes with every call, so that no cache
// answers it: x^a (x fixed) or lgamma(a), in balls and in doubles.
using BallFunction = void (*)(arb_t result, const arb_t argument, slong prec);
using DoubleFunction = double (*)(double argument);

void ball_power_of(arb_t result, const arb_t exponent, slong prec) {
  gcrcrit::exact::Ball x;
  arb_set_d(x, 0.3183098861837907);
  arb_pow(result, x, exponent, prec);
}
double double_power_of(double exponent) {
  return std::pow(0.3183098861837907, exponent);
}
void ball_log_gamma(arb_t result, const arb_t argument, slong prec) {
  arb_lgamma(result, argument, prec);
}
double double_log_gamma(double argument) {
  return std::lgamma(argument);
}

void ball_function(benchmark::State& state, BallFunction function, slong prec) {
  gcrcrit::exact::Ball argument, result;
  double value = 10.25;
  for (auto _ : state) {
    arb_set_d(argument, value);
    function(result, argument, prec);
    benchmark::DoNotOptimize(result);
    value += 0.125;
  }
  count_operations(state, 1);
}

void double_function(benchmark::State& state, DoubleFunction function) {
  double value = 10.25;
  for (auto _ : state) {
    benchmark::DoNotOptimize(function(value));
    value += 0.125;
  }
  count_operations(state, 1);
}

void register_primitives() {
  for (slong prec : {64, 128}) {
    const std::string suffix = "/ball:" + std::to_string(prec);
    benchmark::RegisterBenchmark(("Primitive/MulAdd" + suffix).c_str(), ball_mul_add, prec);
    benchmark::RegisterBenchmark(("Primitive/Power" + suffix).c_str(), ball_function, ball_power_of,
                                 prec);
    benchmark::RegisterBenchmark(("Primitive/LogGamma" + suffix).c_str(), ball_function,
                                 ball_log_gamma, prec);
  }
  benchmark::RegisterBenchmark("Primitive/MulAdd/double", double_mul_add);
  benchmark::RegisterBenchmark("Primitive/Power/double", double_function, double_power_of);
  benchmark::RegisterBenchmark("Primitive/LogGamma/double", double_function, double_log_gamma);
}

}  // namespace

int main(int argc, char** argv) {
  for (int s : {2, 5, 10, 20}) {
    const auto points = critical_points(s);
    const std::string suffix = "/s:" + std::to_string(s);
    benchmark::RegisterBenchmark(("Certified" + suffix).c_str(), certified, points)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Double" + suffix).c_str(), double_precision, points)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Request" + suffix).c_str(), whole_request, points)
        ->Unit(benchmark::kMicrosecond);
    if (s <= gcrcrit::exact::kMaximumFastRoots) {
      benchmark::RegisterBenchmark(("DoubleDouble" + suffix).c_str(), double_double, points)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  register_primitives();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
