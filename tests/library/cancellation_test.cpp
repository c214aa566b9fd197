// A Cancellation stops the values of the threads that obey it: promptly, with
// its own status, and without changing any value that finishes.

#include <flint/flint.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>

#include "gcrcrit/largest_root.h"

namespace gcrcrit {
namespace {

const LargestRoot kRoot(40, 2.0, 30.0);
constexpr double kLevel = 0.05;

void expect_cancelled(const Certified& result) {
  EXPECT_EQ(result.status, Status::kCancelled) << describe(result.status);
  EXPECT_TRUE(std::isnan(result.value) && std::isnan(result.lower) && std::isnan(result.upper));
}

TEST(Cancellation, ACancelledThreadGetsNoValueButTheEndsOfTheSupport) {
  Cancellation cancellation;
  cancellation.cancel();
  const CancellationScope scope(cancellation);
  expect_cancelled(kRoot.certified(Quantity::kUpperQuantile, kLevel));
  expect_cancelled(kRoot.certified(Quantity::kLogSf, 0.5));
  expect_cancelled(kRoot.certified(Quantity::kPdf, 0.5));
  EXPECT_THROW(kRoot.sf(0.5), Cancelled);
  // Neither certified nor declined: a caller that catches declines does not
  // take a cancelled value for one.
  try {
    kRoot.quantile(0.5);
    ADD_FAILURE() << "not cancelled";
  } catch (const Declined&) {
    ADD_FAILURE() << "cancelled value thrown as a decline";
  } catch (const Cancelled& cancelled) {
    EXPECT_STREQ(cancelled.what(), describe(Status::kCancelled));
  }
  EXPECT_EQ(kRoot.cdf(1.5), 1.0);
  EXPECT_EQ(kRoot.upper_quantile(0.0), 1.0);
}

TEST(Cancellation, ScopesBelongToOneThreadAndRestoreTheOneBefore) {
  const double value = kRoot.upper_quantile(kLevel);
  Cancellation raised, idle;
  raised.cancel();
  {
    const CancellationScope outer(raised);
    {
      const CancellationScope inner(idle);
      EXPECT_EQ(kRoot.upper_quantile(kLevel), value);
    }
    EXPECT_THROW(kRoot.upper_quantile(kLevel), Cancelled);
    double elsewhere = 0.0;
    std::thread other([&] {
      elsewhere = kRoot.upper_quantile(kLevel);
      release_thread_caches();
    });
    other.join();
    EXPECT_EQ(elsewhere, value);
  }
  EXPECT_EQ(kRoot.upper_quantile(kLevel), value);
}

// The Arb and FLINT allocations of this thread's work, counted, with an action
// at one of them: a clock that ticks with the work itself, so that a test can
// cancel in the middle of a value whatever the machine's speed.
class AllocationClock {
 public:
  AllocationClock() {
    __flint_get_memory_functions(&allocate_, &zero_allocate_, &reallocate_, &release_);
    current_ = this;
    __flint_set_memory_functions(counted_malloc, counted_calloc, counted_realloc, release_);
  }
  ~AllocationClock() {
    __flint_set_memory_functions(allocate_, zero_allocate_, reallocate_, release_);
    current_ = nullptr;
  }
  AllocationClock(const AllocationClock&) = delete;
  AllocationClock& operator=(const AllocationClock&) = delete;

  long ticks() const { return ticks_; }
  void at(long tick, std::function<void()> action) {
    alarm_ = tick;
    action_ = std::move(action);
  }

 private:
  static void tick() {
    if (++current_->ticks_ == current_->alarm_) current_->action_();
  }
  static void* counted_malloc(std::size_t size) {
    tick();
    return current_->allocate_(size);
  }
  static void* counted_calloc(std::size_t count, std::size_t size) {
    tick();
    return current_->zero_allocate_(count, size);
  }
  static void* counted_realloc(void* block, std::size_t size) {
    tick();
    return current_->reallocate_(block, size);
  }

  static inline AllocationClock* current_ = nullptr;
  void* (*allocate_)(std::size_t) = nullptr;
  void* (*zero_allocate_)(std::size_t, std::size_t) = nullptr;
  void* (*reallocate_)(void*, std::size_t) = nullptr;
  void (*release_)(void*) = nullptr;
  long ticks_ = 0;
  long alarm_ = -1;
  std::function<void()> action_;
};

TEST(Cancellation, AValueInProgressStopsWithinItsCurrentEvaluation) {
  const auto ask = [] { return kRoot.certified(Quantity::kUpperQuantile, kLevel); };
  const Certified expected = ask();  // caches filled, so that the counts repeat
  long whole = 0;
  {
    const AllocationClock clock;
    ASSERT_EQ(ask().value, expected.value);
    whole = clock.ticks();
  }
  ASSERT_GT(whole, 1000);

  Cancellation cancellation;
  const CancellationScope scope(cancellation);
  AllocationClock clock;
  const long cancelled_at = whole / 2;
  clock.at(cancelled_at, [&] { cancellation.cancel(); });
  expect_cancelled(ask());
  // The value takes four evaluations, each its integrals and then the
  // elimination; the one in progress stops at its next elimination step, and
  // nothing after it starts.
  EXPECT_LT(clock.ticks() - cancelled_at, whole / 4);
}

}  // namespace
}  // namespace gcrcrit
