#pragma once
// The threads of one batch: points computed on workers, handed on in order.
//
// compute(i) runs for i = 0 .. count-1 on up to `threads` workers; deliver(i,
// result) runs on the calling thread for i in increasing order as soon as
// point i and every point before it are done, so that results stream while
// later points compute.  poll(done) runs on the calling thread after each
// point handed on and every `poll_interval` while it waits.  deliver or poll
// returning false stops the batch: no new point is started, none is handed
// on, and the evaluations in progress on the workers stop within a step
// (their Cancellation).  An exception from compute is rethrown on the calling
// thread when its turn comes; one from deliver or poll propagates once the
// workers have stopped.
//
// Workers left without a point of their own (fewer points than threads, or
// the last few points) share the evaluations of the others: with T threads
// and W workers still computing, each evaluation is divided among T / W
// threads (PfaffianThreadsScope), which leaves every result the same bits.
//
// Workers run at most `window` points ahead of the point handed on next, so
// that a batch of any length holds a bounded number of results.
//
// Where the system refuses a thread the batch goes on with the workers it
// has; with none, or where one thread is wanted and the caller need not poll
// while it computes, the calling thread computes every point itself.

#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

#include "gcrcrit/evaluator.h"

namespace gcrcrit::library {

// Starts a thread running `body` and adds it to `threads`; false where the
// system refuses it.
using ThreadStarter =
    std::function<bool(std::vector<std::thread>& threads, std::function<void()> body)>;
bool start_system_thread(std::vector<std::thread>& threads, std::function<void()> body);

struct OrderedRun {
  std::size_t count = 0;
  int threads = 1;
  // Compute on a worker even with one thread, so that poll keeps being called
  // while a point computes.
  bool caller_polls = false;
  std::chrono::milliseconds poll_interval{100};
  // Points computed ahead of the one handed on next, at most; 0 for 16 a
  // worker (at least 64).
  std::size_t window = 0;
  // The caller's Cancellation, obeyed by the evaluations of points computed
  // on the calling thread; poll watches it for the workers.
  const Cancellation* watched = nullptr;
};

// Returns the number of points handed on.
std::size_t run_in_order(const OrderedRun& run,
                         const std::function<PointResult(std::size_t)>& compute,
                         const std::function<bool(std::size_t, const PointResult&)>& deliver,
                         const std::function<bool(std::size_t)>& poll,
                         const ThreadStarter& start = start_system_thread);

}  // namespace gcrcrit::library
