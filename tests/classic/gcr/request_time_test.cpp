// Every request that the dialog accepts ends: the extremes of s, m, n and
// alpha, through GCRINV as the dialog calls it.  A request may also end the
// run, as an elementary-function stop does when a logarithm meets 0 (alpha so
// small that 1/alpha overflows, for instance).  What keeps each request short
// are the bounds on PROBF's series and F's walk (fdist_bounds.h, tested in
// tests/classic/probability/fdist_bounds_test.cpp) and the classic series' 25
// evaluations; this sweep is their end-to-end check, and a request that never
// ended would meet the test suite's time-out.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "classic/runtime/line_writer.h"
#include "support/classic_request.h"

namespace gcrcrit {
namespace {

constexpr double kJustAboveMinusOne = -0.9999999999999999;
constexpr double kJustBelowOne = 0.9999999999999999;
constexpr double kSmallestSubnormal = 4.9406564584124654e-324;
constexpr std::int32_t kLargestN = 2147483647;

using Request = support::ClassicRequest;

// Runs each request to its end, whether it returns or ends the run.
void run_each_to_its_end(const std::vector<Request>& requests) {
  std::ostringstream discarded;
  console::OutputRedirect redirect(discarded);
  for (const Request& r : requests) {
    support::classic_answer(r);
  }
}

// s = 1: the F quantile, whose series and walk would be unbounded without their bounds.
TEST(RequestEnds, OneRootAtTheExtremes) {
  std::vector<Request> requests;
  for (double m : {kJustAboveMinusOne, -0.5, 0.0, 1.0, 1e3, 1e6, 2147483647.0, 1e15, 1e100, 1e300,
                   8.98e307, 1e308}) {
    for (std::int32_t n : {1, 2, 1000, 100000, kLargestN}) {
      for (double alpha : {kSmallestSubnormal, 1e-310, 1e-300, 1e-30, 1e-12, 0.05, 0.5, 0.9975,
                           kJustBelowOne, 1.0}) {
        requests.push_back({1, m, n, alpha});
      }
    }
  }
  // The request that once ran for more than 20 seconds.
  requests.push_back({1, 0.05, 214748364, 0.05});
  run_each_to_its_end(requests);
}

// s of 2 or more: the coefficients and at most 25 evaluations of the series,
// whatever s, m, n and alpha (also alpha outside the unit interval).
TEST(RequestEnds, SeveralRootsAtTheExtremes) {
  std::vector<Request> requests;
  for (std::int32_t s : {2, 3, 5, 10, 30, 101, 102, 501, 502, 2147483647}) {
    for (double m : {kJustAboveMinusOne, 0.0, 1e6, 1e300}) {
      for (std::int32_t n : {1, 1000, kLargestN}) {
        for (double alpha : {-1.0, kSmallestSubnormal, 0.05, kJustBelowOne, 1.0, 2.0}) {
          requests.push_back({s, m, n, alpha});
        }
      }
    }
  }
  run_each_to_its_end(requests);
}

}  // namespace
}  // namespace gcrcrit
