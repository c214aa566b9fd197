// Cost of one request of the classic method, GCRINV as the dialog calls it, for
// representative requests and for the extremes that the bounds on the F
// distribution's series and walk are there for; and the end-to-end cost of
// 100000 requests piped through the program (gcrcrit --classic).
//
// Default/...: one request of the default method (the classic value checked
// through the library's evaluator) for the representative requests of s >= 2.
// Evaluator/SettledPoint: what the evaluator adds to each of them, a batch of
// one point on the calling thread whose level (alpha = 1) is settled without
// the engine: its arguments, the batch and the hand-over of the point.
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/request_benchmark
//
// Each request must take well under 0.5 s on one core.

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classic/methods/methods.h"
#include "classic/runtime/line_writer.h"
#include "gcrcrit/evaluator.h"
#include "support/classic_request.h"

namespace {

using Request = gcrcrit::support::ClassicRequest;

// The shortest text that reads back as the same double.
std::string shortest(double v) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

std::string name_of(const char* group, const Request& r) {
  return std::string(group) + "/s:" + std::to_string(r.s) + "/m:" + shortest(r.m) +
         "/n:" + std::to_string(r.n) + "/alpha:" + shortest(r.alpha);
}

// One request per iteration.  A request that ends the run (an elementary-function
// stop) is timed up to that end, as the program would take it.
void register_request(const char* group, const Request& r) {
  benchmark::RegisterBenchmark(name_of(group, r).c_str(), [r](benchmark::State& state) {
    std::ostringstream discarded;
    gcrcrit::console::OutputRedirect redirect(discarded);
    for (auto _ : state) {
      benchmark::DoNotOptimize(gcrcrit::support::classic_answer(r));
    }
  })->Unit(benchmark::kMillisecond);
}

void register_default_request(const Request& r) {
  benchmark::RegisterBenchmark(name_of("Default", r).c_str(), [r](benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(gcrcrit::validated_critical_value(r.s, r.m, r.n, r.alpha));
    }
  })->Unit(benchmark::kMicrosecond);
}

void register_settled_point() {
  benchmark::RegisterBenchmark("Evaluator/SettledPoint", [](benchmark::State& state) {
    const double s = 3, m = -0.5, n = 16, alpha = 1.0, candidate = 0.5;
    const gcrcrit::Options options{.threads = 1, .decimals = 5};
    for (auto _ : state) {
      double value = 0.0;
      gcrcrit::Status status{};
      gcrcrit::evaluate_into(gcrcrit::largest_root_law(),
                             {gcrcrit::Function::kQuantile, false, false},
                             {{}, {{&s, 1}, {&m, 1}, {&n, 1}}, {&alpha, 1}, {&candidate, 1}},
                             options, {.values = {&value, 1}, .statuses = {&status, 1}});
      benchmark::DoNotOptimize(value);
    }
  })->Unit(benchmark::kNanosecond);
}

void register_representative_requests() {
  // s of 2 or more: small and large m and n.
  for (std::int32_t s : {2, 3, 5, 10, 30}) {
    for (double m : {0.0, 25.0}) {
      for (std::int32_t n : {5, 1000}) {
        register_request("Series", {s, m, n, 0.05});
        register_default_request({s, m, n, 0.05});
      }
    }
  }
  // s = 1: the F quantile; its series grows with n.
  for (std::int32_t n : {10, 1000, 100000}) register_request("OneRoot", {1, 0.0, n, 0.05});
}

void register_extremes() {
  constexpr std::int32_t kLargestN = 2147483647;
  const Request extremes[] = {
      {1, 0.05, 214748364, 0.05},  // once more than 20 s
      {1, 0.0, kLargestN, 0.3},    // series of about 1e10 terms
      {1, -0.9999999999999999, kLargestN, 0.05},
      {1, 2147483647.0, kLargestN, 0.05},  // both at the balance point
      {1, 1e6, 1000, 0.9975},              // a walk of 1e4 steps, long series
      {1, 19999.0, 1, 0.9975},             // the same within both bounds
      {1, 0.0, 1, 1e-30},                  // unbounded, a walk of 1e13 steps
      {1, 0.0, 1, 1e-300},
      {1, 0.0, 1, 4.9406564584124654e-324},  // 1/alpha overflows: the logarithm stop
      {1, 0.0, 1, 0.9999999999999999},
      {1, 1e300, 1, 0.05},
      {1, 1e300, kLargestN, 0.5},
      {2, 0.0, kLargestN, 0.05},
      {35, 0.0, 1000, 0.05},
      {101, 0.0, 1, 0.05},
      {2147483647, 0.0, 1, 0.05},
  };
  for (const Request& r : extremes) register_request("Extreme", r);
}

// The program's end-to-end cost: 100000 requests through standard input, with
// standard output discarded.  A cycle of representative requests.
void register_pipe() {
  benchmark::RegisterBenchmark(
      "Pipe/requests:100000",
      [](benchmark::State& state) {
        const std::filesystem::path input =
            std::filesystem::temp_directory_path() / "gcrcrit_request_benchmark.in";
        {
          const char* cycle[] = {"2 0 1 0.05",  "3 1 1 0.05",    "5 0 10 0.01",  "10 2 20 0.05",
                                 "1 0 10 0.05", "1 5 1000 0.01", "30 0 100 0.1", "2 25 5 0.05"};
          std::ofstream out(input);
          for (int i = 0; i < 100000; ++i) out << cycle[i % 8] << '\n';
          out << "2 0 0 0\n";
        }
        const std::string command =
            std::string(GCRCRIT_BINARY) + " --classic < " + input.string() + " > /dev/null";
        for (auto _ : state) {
          if (std::system(command.c_str()) != 0) state.SkipWithError("the program failed");
        }
        std::filesystem::remove(input);
      })
      ->Unit(benchmark::kSecond)
      ->UseRealTime()
      ->Iterations(3);
}

}  // namespace

int main(int argc, char** argv) {
  register_representative_requests();
  register_settled_point();
  register_extremes();
  register_pipe();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
