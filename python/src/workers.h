#pragma once
// The kernels' worker threads, kept between calls.
//
// DESCRIPTION
//   A thread that has computed values holds Arb's per-thread caches (the
//   constants, the Bernoulli numbers of the log-gammas); a new thread fills
//   them again, which costs some ten times a cheap value.  So the kernels take
//   their threads from a pool that keeps every thread it made, idle between
//   calls, for the life of the process: one scalar call after another runs at
//   the speed of the value itself.  The pool grows to the largest number of
//   threads used at once.  A child made by fork() starts with an empty pool
//   (the parent's threads do not exist there).
//
// ERROR MESSAGES
//   take_worker() returns null when the system refuses a new thread (no
//   address space left for its stack, a thread limit) or memory runs out.

#include <functional>

namespace gcrcrit::python {

class Worker;

// An idle worker, or a new one; null when the system refuses a thread.
Worker* take_worker();

// Starts `job`, which must outlive its run, on the worker (nothing is
// allocated, so that nothing fails once a job has started); the caller learns
// of its end from the job itself, and may then start another one on it or
// give it back.
void start_job(Worker* worker, const std::function<void()>& job);

// Makes a worker whose job has ended idle again, for the next call.
void give_back(Worker* worker);

}  // namespace gcrcrit::python
