#include "library/ordered_pool.h"

#include <flint/flint.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>

#include "exact/pfaffian.h"

namespace gcrcrit::library {
namespace {

// Each evaluation's share of the batch's threads: T / W for T threads and W
// workers still computing (at least 1, at most what one evaluation takes).
class SharedThreads {
 public:
  SharedThreads(int threads, std::size_t workers) : threads_(threads), workers_(workers) {
    share();
  }

  // A worker has finished, or was never started.
  void leave() {
    const std::lock_guard lock(mutex_);
    --workers_;
    share();
  }

  const std::atomic<int>& each() const { return each_; }

 private:
  void share() {
    if (workers_ == 0) return;
    const std::size_t each =
        std::max<std::size_t>(1, static_cast<std::size_t>(threads_) / workers_);
    each_.store(static_cast<int>(
        std::min<std::size_t>(each, static_cast<std::size_t>(kMaximumEvaluationThreads))));
  }

  int threads_;
  std::size_t workers_;
  std::atomic<int> each_{1};
  std::mutex mutex_;
};

struct Slot {
  std::optional<PointResult> result;
  std::exception_ptr error;
  bool done() const { return result.has_value() || error != nullptr; }
};

// The points computed and not yet handed on, in a ring of `window` slots:
// a worker does not start point i before point i - window has been handed
// on, so that a batch of any length holds a bounded number of results.
class OrderedWork {
 public:
  OrderedWork(std::size_t count, std::size_t window,
              const std::function<PointResult(std::size_t)>& compute, SharedThreads& shared)
      : count_(count), slots_(std::min(count, window)), compute_(compute), shared_(shared) {}

  // Takes points until there are none left or the batch is stopped, once the
  // workers have all been started (so that every point is shared among the
  // threads granted, not those asked for).
  void work() {
    // Named so that debuggers and `top -H` show whose threads they are.
    pthread_setname_np(pthread_self(), "gcrcrit-batch");
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return open_; });
    }
    {
      const exact::PfaffianThreadsScope scope(shared_.each());
      const CancellationScope cancellable(cancellation_);
      while (!stop_.load()) {
        const std::size_t i = next_.fetch_add(1);
        if (i >= count_ || !wait_for_room(i)) break;
        Slot slot;
        try {
          slot.result = compute_(i);
        } catch (...) {
          slot.error = std::current_exception();
        }
        {
          const std::lock_guard lock(mutex_);
          slots_[i % slots_.size()] = std::move(slot);
        }
        ready_.notify_all();
      }
    }
    shared_.leave();
    flint_cleanup();
  }

  // Waits for point i, polling now and then; nullopt when poll stops the
  // batch.  Rethrows the point's exception.
  std::optional<PointResult> wait_for(std::size_t i, std::size_t done,
                                      const std::function<bool(std::size_t)>& poll,
                                      std::chrono::milliseconds interval) {
    Slot& place = slots_[i % slots_.size()];
    std::unique_lock lock(mutex_);
    while (!place.done()) {
      if (!ready_.wait_for(lock, interval, [&] { return place.done(); })) {
        lock.unlock();
        if (!poll(done)) return std::nullopt;
        lock.lock();
      }
    }
    Slot slot = std::move(place);
    place = Slot{};
    ++taken_;
    lock.unlock();
    ready_.notify_all();
    if (slot.error) std::rethrow_exception(slot.error);
    return std::move(slot.result);
  }

  void open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    ready_.notify_all();
  }

  // No point is started after this, and those in progress stop.
  void stop() {
    stop_.store(true);
    cancellation_.cancel();
    open();
  }

 private:
  // Waits until point i has a slot; false when the batch stops first.
  bool wait_for_room(std::size_t i) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return stop_.load() || i < taken_ + slots_.size(); });
    return !stop_.load();
  }

  std::size_t count_;
  std::vector<Slot> slots_;
  const std::function<PointResult(std::size_t)>& compute_;
  SharedThreads& shared_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  Cancellation cancellation_;
  bool open_ = false;
  std::size_t taken_ = 0;  // points handed on
  std::mutex mutex_;
  std::condition_variable ready_;
};

// Stops the work and joins the workers however the caller leaves.
struct Workers {
  OrderedWork& work;
  std::vector<std::thread> threads;
  ~Workers() {
    work.stop();
    for (std::thread& thread : threads) thread.join();
  }
};

// Starts up to `count` workers; the places of those the system refuses are
// given up, so that the evaluations of the others are shared among fewer.
void start_workers(Workers& workers, std::size_t count, SharedThreads& shared,
                   const ThreadStarter& start) {
  try {
    workers.threads.reserve(count);
  } catch (const std::bad_alloc&) {
  }
  for (std::size_t t = 0; t < count; ++t) {
    if (!start(workers.threads, [&work = workers.work] { work.work(); })) break;
  }
  for (std::size_t t = workers.threads.size(); t < count; ++t) shared.leave();
  workers.work.open();
}

// Every point on the calling thread, its evaluations shared among `threads`.
std::size_t run_on_caller(const OrderedRun& run,
                          const std::function<PointResult(std::size_t)>& compute,
                          const std::function<bool(std::size_t, const PointResult&)>& deliver,
                          const std::function<bool(std::size_t)>& poll) {
  const SharedThreads shared(run.threads, 1);
  const exact::PfaffianThreadsScope scope(shared.each());
  std::optional<CancellationScope> cancellable;
  if (run.watched != nullptr) cancellable.emplace(*run.watched);
  for (std::size_t i = 0; i < run.count; ++i) {
    if (!deliver(i, compute(i))) return i + 1;
    if (!poll(i + 1)) return i + 1;
  }
  return run.count;
}

}  // namespace

bool start_system_thread(std::vector<std::thread>& threads, std::function<void()> body) {
  try {
    threads.emplace_back(std::move(body));
    return true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::size_t run_in_order(const OrderedRun& run,
                         const std::function<PointResult(std::size_t)>& compute,
                         const std::function<bool(std::size_t, const PointResult&)>& deliver,
                         const std::function<bool(std::size_t)>& poll, const ThreadStarter& start) {
  if (run.count == 0) return 0;
  if (!run.caller_polls && (run.threads <= 1 || run.count == 1)) {
    return run_on_caller(run, compute, deliver, poll);
  }
  const std::size_t wanted =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(run.threads, 1)), run.count);
  SharedThreads shared(run.threads, wanted);
  const std::size_t window = run.window > 0 ? run.window : std::max<std::size_t>(64, 16 * wanted);
  OrderedWork work(run.count, window, compute, shared);
  Workers workers{work, {}};
  start_workers(workers, wanted, shared, start);
  if (workers.threads.empty()) return run_on_caller(run, compute, deliver, poll);
  for (std::size_t i = 0; i < run.count; ++i) {
    auto result = work.wait_for(i, i, poll, run.poll_interval);
    if (!result) return i;
    if (!deliver(i, *result)) return i + 1;
    if (!poll(i + 1)) return i + 1;
  }
  return run.count;
}

}  // namespace gcrcrit::library
