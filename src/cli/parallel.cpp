#include "cli/parallel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>
#include <vector>

#include "gcrcrit/largest_root.h"

#ifdef __linux__
#include <sched.h>
#endif

namespace gcrcrit::cli {
namespace {

constexpr auto kWaitingInterval = std::chrono::milliseconds(200);
constexpr double kProgressRefresh = 0.25;  // seconds between refreshes

struct Slot {
  std::optional<Answer> answer;
  std::exception_ptr error;
};

// The jobs that have no value of their own to compute share the evaluations
// of those that have: with J jobs and W workers still computing, each
// evaluation runs on J / W threads (the library uses them for many roots
// only), so that a batch of fewer values than jobs, or its last few values,
// leaves no job idle.  The results are the same bits for every count.  The
// count that held before is restored at the end.
class SharedJobs {
 public:
  SharedJobs(unsigned jobs, std::size_t workers)
      : jobs_(jobs), workers_(workers), before_(evaluation_threads()) {
    share();
  }
  ~SharedJobs() { set_evaluation_threads(before_); }
  SharedJobs(const SharedJobs&) = delete;
  SharedJobs& operator=(const SharedJobs&) = delete;

  // A worker has finished, or was never started.
  void leave() {
    const std::lock_guard lock(mutex_);
    --workers_;
    share();
  }

 private:
  void share() {
    if (workers_ == 0) return;
    const std::size_t each = std::max<std::size_t>(1, jobs_ / workers_);
    set_evaluation_threads(
        static_cast<int>(std::min<std::size_t>(each, kMaximumEvaluationThreads)));
  }

  std::size_t jobs_;
  std::size_t workers_;
  int before_;
  std::mutex mutex_;
};

class OrderedWork {
 public:
  OrderedWork(std::size_t count, const std::function<Answer(std::size_t)>& compute,
              SharedJobs& jobs)
      : slots_(count), compute_(compute), jobs_(jobs) {}

  // Takes values until there are none left or `stop_` is set.
  void work() {
    for (;;) {
      if (stop_.load()) break;
      const std::size_t i = next_.fetch_add(1);
      if (i >= slots_.size()) break;
      Slot slot;
      try {
        slot.answer = compute_(i);
      } catch (...) {
        slot.error = std::current_exception();
      }
      {
        const std::lock_guard lock(mutex_);
        slots_[i] = std::move(slot);
      }
      ready_.notify_all();
    }
    jobs_.leave();
    release_thread_caches();
  }

  // Waits for value i, calling `waiting` before the wait and now and then
  // during it; rethrows its exception.
  Answer wait_for(std::size_t i, const std::function<void(std::size_t)>& waiting) {
    std::unique_lock lock(mutex_);
    const auto ready = [&] { return slots_[i].answer.has_value() || slots_[i].error != nullptr; };
    while (!ready()) {
      lock.unlock();
      waiting(i);
      lock.lock();
      ready_.wait_for(lock, kWaitingInterval, ready);
    }
    Slot slot = std::move(slots_[i]);
    slots_[i] = Slot{};
    lock.unlock();
    if (slot.error) std::rethrow_exception(slot.error);
    return std::move(*slot.answer);
  }

  void stop() { stop_.store(true); }

 private:
  std::vector<Slot> slots_;
  const std::function<Answer(std::size_t)>& compute_;
  SharedJobs& jobs_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable ready_;
};

// Stops the work and joins the threads however the taker leaves.
struct Threads {
  OrderedWork& work;
  std::vector<std::thread> threads;
  ~Threads() {
    work.stop();
    for (std::thread& thread : threads) thread.join();
  }
};

// Starts up to `count` workers; where the system has no more threads to give,
// the work goes on with those it gave (none: the calling thread does it all),
// and the places of the others are given up.
void start_threads(Threads& threads, std::size_t count, SharedJobs& jobs) {
  try {
    threads.threads.reserve(count);
    for (std::size_t t = 0; t < count; ++t) {
      threads.threads.emplace_back([&work = threads.work] { work.work(); });
    }
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  for (std::size_t t = threads.threads.size(); t < count; ++t) jobs.leave();
}

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void compute_in_order(std::size_t count, unsigned jobs,
                      const std::function<Answer(std::size_t)>& compute,
                      const std::function<bool(std::size_t, const Answer&)>& take,
                      const std::function<void(std::size_t)>& waiting) {
  if (jobs <= 1 || count <= 1) {
    const SharedJobs shared(jobs, 1);
    for (std::size_t i = 0; i < count; ++i) {
      waiting(i);
      if (!take(i, compute(i))) break;
    }
    return;
  }
  const std::size_t workers = std::min<std::size_t>(jobs, count);
  SharedJobs shared(jobs, workers);
  OrderedWork work(count, compute, shared);
  Threads threads{work, {}};
  start_threads(threads, workers, shared);
  if (threads.threads.empty()) {
    compute_in_order(count, 1, compute, take, waiting);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!take(i, work.wait_for(i, waiting))) break;
  }
}

unsigned available_processors() {
#ifdef __linux__
  // A mask wider than cpu_set_t (more than 1024 processors) takes a larger set.
  for (int size = CPU_SETSIZE; size <= (1 << 20); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(static_cast<std::size_t>(size));
    if (set == nullptr) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(static_cast<std::size_t>(size));
    const bool read = sched_getaffinity(0, bytes, set) == 0;
    const int count = read ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (read) return static_cast<unsigned>(std::max(1, count));
    if (errno != EINVAL) break;
  }
#endif
  return std::max(1U, std::thread::hardware_concurrency());
}

Progress::Progress(std::ostream& err, std::string label, std::size_t total, bool enabled,
                   double delay)
    : err_(err),
      label_(std::move(label)),
      total_(total),
      enabled_(enabled),
      delay_(delay),
      started_(seconds_now()) {}

void Progress::show(std::size_t done) {
  if (!enabled_ || done >= total_) return;
  const double now = seconds_now();
  const double elapsed = now - started_;
  if (elapsed < delay_ || now - shown_at_ < kProgressRefresh) return;
  shown_at_ = now;
  std::string line = label_ + std::to_string(done) + " of " + std::to_string(total_) + " values";
  if (done > 0) {
    const double left = elapsed / double(done) * double(total_ - done);
    line += ", about " + std::to_string(static_cast<long long>(left + 0.5)) + " s left";
  }
  const std::size_t width = line.size();
  if (width < width_) line += std::string(width_ - width, ' ');
  err_ << '\r' << line << std::flush;
  width_ = std::max(width, width_);
}

void Progress::clear() {
  if (width_ == 0) return;
  err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  width_ = 0;
}

}  // namespace gcrcrit::cli
