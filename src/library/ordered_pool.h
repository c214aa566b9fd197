#pragma once
// The threads of one batch: points computed on workers, handed on in order.
//
// compute(i) runs for i = 0 .. count-1 on up to `threads` workers; deliver(i,
// result) runs on the calling thread for i in increasing order once point i
// and every point before it are done, so that results stream while later
// points compute.  poll(done) runs on the calling thread after each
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
// Workers claim points in blocks (up to 64, about eight blocks a worker);
// the calling thread takes no lock for a point already done, and sleeps for
// one until its block is done or until it polls next, so that a point slow
// to compute is handed on within a poll_interval of being done.
//
// The workers are threads of a pool that the process keeps from one batch to
// the next (start_pool_worker): started when first needed, as many as the
// most workers running at once, and joined at exit with their Arb caches
// released.  Where the system refuses a thread the batch goes on with the
// workers it has; with none, or where one thread is wanted and the caller
// need not poll while it computes, the calling thread computes every point
// itself.

#include <chrono>
#include <cstddef>
#include <functional>

#include "gcrcrit/evaluator.h"

namespace gcrcrit::library {

// Runs `task` on up to `count` workers at once; returns how many run it
// (fewer where the system refuses threads).
using WorkerStarter =
    std::function<std::size_t(std::size_t count, const std::function<void()>& task)>;
// On idle threads of the process's pool, and new ones where too few are idle.
std::size_t start_pool_workers(std::size_t count, const std::function<void()>& task);

struct OrderedRun {
  std::size_t count = 0;
  int threads = 1;
  // Compute on a worker even with one thread, so that poll keeps being called
  // while a point computes.
  bool caller_polls = false;
  std::chrono::milliseconds poll_interval{100};
  // Points computed ahead of the one handed on next, at most; 0 for 256 a
  // worker.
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
                         const WorkerStarter& start = start_pool_workers);

}  // namespace gcrcrit::library
