// Cost of the exact engine per request, on the request grid the engine is
// budgeted for: s as given, m in {-0.5, 0, 1, 2, 5, 10, 25}, n in {1, 2, 5, 10,
// 20, 50, 100}, alpha in {0.1, 0.05, 0.01} (147 requests a value of s; for
// s >= 50 a sparse grid of 9: m in {0, 5, 25}, n in {1, 10, 100}, alpha 0.05).
//
// Each benchmark iteration is one request of the grid, timed by itself; the
// reported time is the mean over the grid, and the counters median_ms and
// max_ms give the median and the largest request; unanswered counts the
// requests declined (or, for the checks, not proven valid).  SizeCheck times the
// default method's check (the root within 0.001 and the size of the test
// within [0.9 alpha, 1.1 alpha]), CheckedCriticalValue its whole answer (the
// check, and the critical value to five decimals where it fails).  Budgets: a
// check at most 2 ms (median) for s <= 10 and 50 ms for s <= 30; an exact
// critical value at most 0.5 s for s <= 30 and 5 s for s <= 100; a decline
// within 10 s.
//
// The checks are timed on a classic-looking result: the exact critical value
// rounded to the 1/4096 grid of the classic search, which is what a right
// classic result looks like.
//
// The huge-shape grid (HugeShapes/...) has the same budgets, over shapes up to
// n = 2^31 - 1 and m = 1e12: (m, n) in {(0, 1e8), (0, 2^31 - 1), (2, 1e6),
// (1e3, 1e9), (1e5, 10), (1e9, 1), (1e12, 1e7), (1e7, 1e7), (1e9, 1e9)},
// alpha 0.05.
//
// The target grid (Target/...) is the one the speed of the certified engine is
// measured on: m in {-0.5, 0, 2, 10, 25}, n in {1, 10, 100, 1000, 10000}, alpha
// in {0.1, 0.05, 0.01} (75 requests; for s = 100 a sparse grid of 6: m in {0,
// 25}, n in {1, 100, 10000}, alpha 0.05), a critical value to five decimals, on
// one thread and with the Pfaffian's steps on four (threads:4).  PValue times
// the certified upper tail P(largest root > x) at the points where it is
// 1e-300 (the critical values for alpha = 1e-300 below 1; m in {0, 5, 25}, n in
// {100, 10000}); Roots150 critical values for s = 150 over m in {0, 100, 1e4}
// and n in {1, 1000, 10^6, 2^31 - 1}, alpha 0.05, on four threads; SizeCheck
// the default method's check (as SizeCheck above) on the target grid, whose
// large n the double-double evaluator (s <= 10) meets in the mixed requests.
// Target/s:S/Significant6 times the command line's critical values to six
// significant digits on the same grids, Target/s:S/Bracket the proof they
// had before (the nearest doubles at both doubles around alpha), and
// Roots150Huge the largest shapes at s = 150 (m 5000 and 1e4, n 1e9 and
// 2^31 - 1).  ThreadsPerValue times one critical value on 1 to 8 threads
// for s from 32 to 150.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exact/ball.h"
#include "exact/exact.h"
#include "exact/pfaffian.h"

namespace {

using gcrcrit::exact::Parameters;

struct Request {
  Parameters parameters;
  double alpha;
};

std::vector<Request> huge_shape_grid(int s) {
  struct Shapes {
    double m, n;
  };
  const Shapes shapes[] = {{0, 1e8}, {0, 2147483647}, {2, 1e6},   {1e3, 1e9}, {1e5, 10},
                           {1e9, 1}, {1e12, 1e7},     {1e7, 1e7}, {1e9, 1e9}};
  std::vector<Request> grid;
  for (const Shapes& shape : shapes) grid.push_back({{s, shape.m, shape.n}, 0.05});
  return grid;
}

// Every combination of the shapes and levels, for s roots.
std::vector<Request> product_grid(int s, const std::vector<double>& ms,
                                  const std::vector<double>& ns,
                                  const std::vector<double>& alphas) {
  std::vector<Request> grid;
  for (double m : ms) {
    for (double n : ns) {
      for (double alpha : alphas) grid.push_back({{s, m, n}, alpha});
    }
  }
  return grid;
}

std::vector<Request> request_grid(int s) {
  if (s >= 50) return product_grid(s, {0, 5, 25}, {1, 10, 100}, {0.05});
  return product_grid(s, {-0.5, 0, 1, 2, 5, 10, 25}, {1, 2, 5, 10, 20, 50, 100}, {0.1, 0.05, 0.01});
}

// One request of a grid and its index there; true when it was answered.
using Call = std::function<bool(const Request&, std::size_t)>;

// Times `call` once for each request and reports the spread as counters.
void run_grid(benchmark::State& state, const std::vector<Request>& grid, const Call& call) {
  std::vector<double> seconds;
  std::size_t index = 0;
  std::size_t failures = 0;
  for (auto _ : state) {
    const Request& request = grid[index % grid.size()];
    const auto start = std::chrono::steady_clock::now();
    const bool answered = call(request, index % grid.size());
    const auto stop = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(stop - start).count();
    state.SetIterationTime(elapsed);
    seconds.push_back(elapsed);
    if (!answered) ++failures;
    ++index;
  }
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = 1e3 * seconds[seconds.size() / 2];
  state.counters["max_ms"] = 1e3 * seconds.back();
  state.counters["unanswered"] = static_cast<double>(failures);
}

// Registers `name`, one iteration a request of the grid, with the Pfaffian's
// steps on `threads`.
void register_grid(const std::string& name, const std::vector<Request>& grid, Call call,
                   int threads = 1) {
  benchmark::RegisterBenchmark(name.c_str(),
                               [grid, call, threads](benchmark::State& state) {
                                 gcrcrit::exact::set_pfaffian_threads(threads);
                                 run_grid(state, grid, call);
                                 gcrcrit::exact::set_pfaffian_threads(1);
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(static_cast<benchmark::IterationCount>(grid.size()));
}

// The exact critical value of a request as the double nearest it.
std::optional<double> critical_value(const Request& request) {
  const auto quantile =
      gcrcrit::exact::quantile(request.parameters, request.alpha, gcrcrit::exact::Tail::kUpper);
  if (!quantile) return std::nullopt;
  return quantile->value;
}

// The classic-looking results, computed before timing.
std::vector<double> classic_looking(const std::vector<Request>& grid) {
  std::vector<double> classic;
  for (const Request& request : grid) {
    const auto exact = critical_value(request);
    classic.push_back(exact ? std::round(*exact * 4096.0) / 4096.0 : 0.5);
  }
  return classic;
}

// exact::validate_test: the root within 0.001 and the size of the test in
// [0.9 alpha, 1.1 alpha].
void register_size_check(const std::string& name, const std::vector<Request>& grid) {
  register_grid(name, grid, [classic = classic_looking(grid)](const Request& r, std::size_t i) {
    return gcrcrit::exact::validate_test(r.parameters, r.alpha, classic[i]) ==
           gcrcrit::exact::Validation::kValid;
  });
}

// The default method's answer: the classic-looking value where the check
// proves it, else the critical value to five decimals.
void register_checked(const std::string& name, const std::vector<Request>& grid) {
  register_grid(name, grid, [classic = classic_looking(grid)](const Request& r, std::size_t i) {
    return gcrcrit::exact::checked_critical_value(r.parameters, r.alpha, classic[i], 5) ==
           classic[i];
  });
}

void register_critical_value(const std::string& prefix, const std::vector<Request>& grid, int s,
                             bool rounded) {
  const std::string name = rounded ? "RoundedCriticalValue" : "CriticalValue";
  register_grid(
      prefix + name + "/s:" + std::to_string(s), grid, [rounded](const Request& r, std::size_t) {
        const auto value = rounded
                               ? gcrcrit::exact::rounded_critical_value(r.parameters, r.alpha, 5)
                               : critical_value(r);
        benchmark::DoNotOptimize(value);
        return value.has_value();
      });
}

std::vector<Request> target_grid(int s) {
  if (s >= 50) return product_grid(s, {0, 25}, {1, 100, 10000}, {0.05});
  return product_grid(s, {-0.5, 0, 2, 10, 25}, {1, 10, 100, 1000, 10000}, {0.1, 0.05, 0.01});
}

std::vector<Request> roots_150_grid() {
  return product_grid(150, {0.0, 100.0, 1.0e4}, {1.0, 1000.0, 1.0e6, 2147483647.0}, {0.05});
}

// Critical values to five decimals with the Pfaffian's steps on `threads`.
void register_threaded(const std::string& name, const std::vector<Request>& grid, int threads) {
  register_grid(
      name + "/threads:" + std::to_string(threads), grid,
      [](const Request& r, std::size_t) {
        const auto value = gcrcrit::exact::rounded_critical_value(r.parameters, r.alpha, 5);
        benchmark::DoNotOptimize(value);
        return value.has_value();
      },
      threads);
}

// The certified P(largest root > x) = 1e-300, at the points found before timing.
void register_p_values(int s) {
  std::vector<Request> grid;
  std::vector<double> points;
  for (double m : {0.0, 5.0, 25.0}) {
    for (double n : {100.0, 10000.0}) {
      const Parameters parameters{s, m, n};
      const Request request{parameters, 1.0e-300};
      const auto x = critical_value(request);
      if (!x || *x >= 1.0) continue;
      grid.push_back(request);
      points.push_back(*x);
    }
  }
  register_grid("Target/PValue1e-300/s:" + std::to_string(s), grid,
                [points](const Request& r, std::size_t i) {
                  gcrcrit::exact::Ball tail;
                  return gcrcrit::exact::enclose_probability(tail, r.parameters, points[i],
                                                             gcrcrit::exact::Tail::kUpper);
                });
}

// Critical values to six significant digits as the command line asks for
// them (the level 0.05 a ball, as its decimal is read): the D-digit rounding
// cell proven directly (Significant), against the double nearest the value
// at both doubles around the level (Bracket, the command line's proof before
// the cells), on the grids of the five decimals (Target/RoundedCriticalValue)
// so that the ratios come from one run.
void register_significant(const std::string& name, const std::vector<Request>& grid, int threads) {
  register_grid(
      name + "/Significant6/threads:" + std::to_string(threads), grid,
      [](const Request& r, std::size_t) {
        gcrcrit::exact::Ball alpha;
        arb_set_d(alpha, r.alpha);
        const auto value = gcrcrit::exact::significant_quantile(r.parameters, alpha,
                                                                gcrcrit::exact::Tail::kUpper, 6);
        benchmark::DoNotOptimize(value);
        return value.has_value();
      },
      threads);
  register_grid(
      name + "/Bracket/threads:" + std::to_string(threads), grid,
      [](const Request& r, std::size_t) {
        const auto low = gcrcrit::exact::quantile(r.parameters, std::nextafter(r.alpha, 0.0),
                                                  gcrcrit::exact::Tail::kUpper);
        if (!low) return false;
        const auto high = gcrcrit::exact::quantile(r.parameters, std::nextafter(r.alpha, 1.0),
                                                   gcrcrit::exact::Tail::kUpper);
        benchmark::DoNotOptimize(high);
        return high.has_value();
      },
      threads);
}

// The largest shapes at s = 150 that the five decimals answer, where the
// double nearest the value is out of the budget's reach.
std::vector<Request> roots_150_huge_grid() {
  return {{{150, 5000.0, 1.0e9}, 0.05},
          {{150, 1.0e4, 1.0e9}, 0.05},
          {{150, 1.0e4, 2147483647.0}, 0.05}};
}

// One critical value (m = 2, n = 100, alpha 0.05, five decimals) for s from
// 32 to 150 on 1, 2, 4 and 8 threads: whether sharing the Pfaffian's steps
// pays, and that no count is slower than one (ThreadsPerValue/s:S/threads:T).
void register_threads_per_value() {
  for (int s : {32, 40, 48, 56, 64, 72, 80, 100, 120, 150}) {
    const std::vector<Request> grid(5, Request{{s, 2.0, 100.0}, 0.05});
    for (int threads : {1, 2, 4, 8}) {
      register_threaded("ThreadsPerValue/s:" + std::to_string(s), grid, threads);
    }
  }
}

// Requests the engine declines (unanswered counts them): at once outside its
// domain, after its work budget where it cannot certify (s = 150 with both
// shapes huge).
void register_declines() {
  const std::vector<Request> declined = {
      {{151, 0.0, 1.0}, 0.05},
      {{150, 1.0e9, 1.0e9}, 0.05},
      {{150, 1.0e12, 1.0e12}, 0.05},
  };
  register_grid("Decline", declined, [](const Request& r, std::size_t) {
    return gcrcrit::exact::rounded_critical_value(r.parameters, r.alpha, 5).has_value();
  });
}

}  // namespace

int main(int argc, char** argv) {
  for (int s : {2, 5, 10, 20, 30}) {
    register_size_check("SizeCheck/s:" + std::to_string(s), request_grid(s));
    register_checked("CheckedCriticalValue/s:" + std::to_string(s), request_grid(s));
  }
  for (int s : {2, 5, 10, 20, 30, 50, 100}) register_critical_value("", request_grid(s), s, true);
  for (int s : {2, 10, 30, 100}) register_critical_value("", request_grid(s), s, false);
  for (int s : {2, 10, 30}) {
    register_size_check("HugeShapes/SizeCheck/s:" + std::to_string(s), huge_shape_grid(s));
    register_checked("HugeShapes/CheckedCriticalValue/s:" + std::to_string(s), huge_shape_grid(s));
    register_critical_value("HugeShapes/", huge_shape_grid(s), s, true);
  }
  register_declines();
  for (int s : {2, 10, 30, 50, 100}) {
    const std::string name = "Target/RoundedCriticalValue/s:" + std::to_string(s);
    register_threaded(name, target_grid(s), 1);
    register_significant("Target/s:" + std::to_string(s), target_grid(s), 1);
    if (s >= 50) {
      register_threaded(name, target_grid(s), 4);
      register_significant("Target/s:" + std::to_string(s), target_grid(s), 4);
    }
  }
  register_threaded("Target/Roots150Huge/RoundedCriticalValue", roots_150_huge_grid(), 4);
  register_significant("Target/Roots150Huge", roots_150_huge_grid(), 4);
  for (int s : {2, 5, 10}) register_p_values(s);
  for (int s : {2, 5, 10}) {
    register_size_check("Target/SizeCheck/s:" + std::to_string(s), target_grid(s));
  }
  register_threaded("Target/Roots150", roots_150_grid(), 4);
  register_threads_per_value();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
