// The jobs of a batch that have no value of their own share the evaluations
// of the others: the count of threads an evaluation sees while it runs.

#include "cli/parallel.h"

#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace gcrcrit::cli {
namespace {

// Runs `count` values on `jobs` threads; value i records what `seen(i)`
// returns, the evaluation threads it sees at a moment of its choosing.
template <typename Seen>
std::vector<int> seen_counts(std::size_t count, unsigned jobs, Seen seen) {
  std::vector<int> counts(count, 0);
  std::mutex mutex;
  compute_in_order(
      count, jobs,
      [&](std::size_t i) {
        const int found = seen(i);
        const std::lock_guard lock(mutex);
        counts[i] = found;
        return Answer{};
      },
      [](std::size_t, const Answer&) { return true; }, [](std::size_t) {});
  return counts;
}

// Waits until the setting is `count`, which the workers that finish make it;
// a setting that never comes meets the test suite's time-out.
void wait_for_setting(int count) {
  while (evaluation_threads() != count) std::this_thread::yield();
}

class SharedJobs : public ::testing::Test {
 protected:
  void TearDown() override { set_evaluation_threads(1); }
};

TEST_F(SharedJobs, OneValueHasEveryJobAndTheSettingIsRestored) {
  set_evaluation_threads(2);
  const auto now = [](std::size_t) { return evaluation_threads(); };
  EXPECT_EQ(seen_counts(1, 4, now), std::vector<int>{4});
  EXPECT_EQ(seen_counts(1, 1, now), std::vector<int>{1});
  EXPECT_EQ(seen_counts(1, 1000, now), std::vector<int>{kMaximumEvaluationThreads});
  EXPECT_EQ(evaluation_threads(), 2);
}

TEST_F(SharedJobs, ValuesComputedTogetherShareTheJobs) {
  // Both values are in progress at once: 5 jobs give each 2 threads.
  std::latch started(2);
  std::latch seen(2);
  const auto together = [&](std::size_t) {
    started.arrive_and_wait();
    const int count = evaluation_threads();
    seen.arrive_and_wait();
    return count;
  };
  EXPECT_EQ(seen_counts(2, 5, together), (std::vector<int>{2, 2}));
  EXPECT_EQ(evaluation_threads(), 1);
}

TEST_F(SharedJobs, TheLastValueGetsTheJobsOfThoseDone) {
  // Three values on 6 jobs: once the first two are done, the last has all 6.
  const auto last_waits = [](std::size_t i) {
    if (i == 2) wait_for_setting(6);
    return evaluation_threads();
  };
  EXPECT_EQ(seen_counts(3, 6, last_waits)[2], 6);
  EXPECT_EQ(evaluation_threads(), 1);
}

}  // namespace
}  // namespace gcrcrit::cli
