// A batch of the evaluator against the per-point loop it replaces.
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/evaluator_benchmark
//
// Points: 400 upper-tail probabilities (s = 2 to 5, m in {-0.5, 0, 2, 10}, n
// in {1, 10, 100, 1000, 10000}, x at the 0.05 critical value and at the
// quartiles of [0.05, 0.95]), and 100 critical values (s = 2 to 5, m and n as
// above, alpha = 0.05).
//  - Loop/...: LargestRoot::certified for each point in turn, on the calling
//    thread, as an interface's own loop does;
//  - Batch/.../threads:T: one call of evaluate_into for the whole batch on T
//    threads.  threads:1 is the loop's work plus the evaluator's checks;
//    it should take no longer than Loop.
// Cheap points: 1000 upper-tail probabilities at s = 1 (m = 0.5, n = 20, x
// across (0, 1)), each a few microseconds of work.
//  - ParallelLoopCheapSf/threads:T: LargestRoot::certified on T fresh
//    threads claiming blocks of points from a counter and writing into the
//    output array, as an interface's own pool does;
//  - BatchCheapSf/threads:T: one evaluate_into for them; it should take no
//    longer than the parallel loop.
// Small batches: 9 of those points (more than a quick batch) through
// evaluate_into on 15 threads, against LoopSmall on the calling thread: the
// difference is the evaluator's cost of a call.
// The counter per_point is the wall time of one point, in seconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "gcrcrit/evaluator.h"

namespace {

using gcrcrit::Function;
using gcrcrit::Question;

struct Batch {
  std::vector<double> s, m, n, argument;
};

Batch make_batch(bool quantiles) {
  Batch batch;
  for (int s = 2; s <= 5; ++s) {
    for (const double m : {-0.5, 0.0, 2.0, 10.0}) {
      for (const double n : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
        const gcrcrit::LargestRoot root(s, m, n);
        const double critical = root.upper_quantile(0.05);
        const std::vector<double> arguments =
            quantiles ? std::vector<double>{0.05}
                      : std::vector<double>{critical, 0.275 * critical, 0.5 * critical,
                                            0.725 * critical, 0.95 * critical};
        for (const double argument : arguments) {
          batch.s.push_back(s);
          batch.m.push_back(m);
          batch.n.push_back(n);
          batch.argument.push_back(argument);
        }
      }
    }
  }
  return batch;
}

Batch make_cheap_batch(std::size_t count) {
  Batch batch;
  for (std::size_t i = 0; i < count; ++i) {
    batch.s.push_back(1);
    batch.m.push_back(0.5);
    batch.n.push_back(20);
    batch.argument.push_back((static_cast<double>(i) + 0.5) / static_cast<double>(count));
  }
  return batch;
}

const Batch& cheap_probabilities() {
  static const Batch batch = make_cheap_batch(1000);
  return batch;
}

const Batch& small_batch() {
  static const Batch batch = make_cheap_batch(9);
  return batch;
}

const Batch& probabilities() {
  static const Batch batch = make_batch(false);
  return batch;
}

const Batch& critical_values() {
  static const Batch batch = make_batch(true);
  return batch;
}

void count_points(benchmark::State& state, std::size_t points) {
  state.counters["per_point"] =
      benchmark::Counter(static_cast<double>(state.iterations() * points),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void loop(benchmark::State& state, const Batch& batch, gcrcrit::Quantity quantity) {
  for (auto _ : state) {
    for (std::size_t i = 0; i < batch.s.size(); ++i) {
      const gcrcrit::LargestRoot root(static_cast<int>(batch.s[i]), batch.m[i], batch.n[i]);
      benchmark::DoNotOptimize(root.certified(quantity, batch.argument[i]));
    }
  }
  count_points(state, batch.s.size());
}

// Blocks of up to 64 points, as many as eight a thread, claimed from a
// counter by threads started for the call.
void parallel_loop(benchmark::State& state, const Batch& batch, gcrcrit::Quantity quantity) {
  const std::size_t count = batch.s.size();
  const auto threads = static_cast<std::size_t>(state.range(0));
  const std::size_t block = std::clamp<std::size_t>(count / (8 * threads), 1, 64);
  std::vector<double> values(count);
  for (auto _ : state) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      for (std::size_t begin = next.fetch_add(block); begin < count;
           begin = next.fetch_add(block)) {
        for (std::size_t i = begin; i < std::min(begin + block, count); ++i) {
          const gcrcrit::LargestRoot root(static_cast<int>(batch.s[i]), batch.m[i], batch.n[i]);
          values[i] = root.certified(quantity, batch.argument[i]).value;
        }
      }
    };
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);
    for (std::thread& worker : workers) worker.join();
    benchmark::DoNotOptimize(values.data());
  }
  count_points(state, count);
}

void batch_call(benchmark::State& state, const Batch& batch, const Question& question) {
  std::vector<double> values(batch.s.size());
  const gcrcrit::Options options{.threads = static_cast<int>(state.range(0))};
  for (auto _ : state) {
    gcrcrit::evaluate_into(gcrcrit::largest_root_law(), question,
                           {"", {batch.s, batch.m, batch.n}, batch.argument}, options,
                           {.values = values});
    benchmark::DoNotOptimize(values.data());
  }
  count_points(state, batch.s.size());
}

constexpr Question kSf{Function::kProbability, false, false};
constexpr Question kCritical{Function::kQuantile, false, false};

void BM_LoopSf(benchmark::State& state) {
  loop(state, probabilities(), gcrcrit::Quantity::kSf);
}
void BM_BatchSf(benchmark::State& state) {
  batch_call(state, probabilities(), kSf);
}
void BM_LoopCritical(benchmark::State& state) {
  loop(state, critical_values(), gcrcrit::Quantity::kUpperQuantile);
}
void BM_BatchCritical(benchmark::State& state) {
  batch_call(state, critical_values(), kCritical);
}

void BM_ParallelLoopCheapSf(benchmark::State& state) {
  parallel_loop(state, cheap_probabilities(), gcrcrit::Quantity::kSf);
}
void BM_BatchCheapSf(benchmark::State& state) {
  batch_call(state, cheap_probabilities(), kSf);
}
void BM_LoopSmall(benchmark::State& state) {
  loop(state, small_batch(), gcrcrit::Quantity::kSf);
}
void BM_BatchSmall(benchmark::State& state) {
  batch_call(state, small_batch(), kSf);
}

BENCHMARK(BM_LoopSf)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchSf)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopCritical)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchCritical)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParallelLoopCheapSf)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(15)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchCheapSf)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(15)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoopSmall)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchSmall)->ArgName("threads")->Arg(15)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
