#pragma once
// Values computed on several threads, handed on in their order.
//
// compute(i) runs for i = 0 .. count-1 on `jobs` threads (on the calling
// thread alone when jobs is 1); take(i, answer) runs on the calling thread for
// i in increasing order as soon as answer i and all before it are done, so the
// output streams while later values are still being computed.  take returns
// false to stop: no new values are started.  waiting(done) runs on the calling
// thread whenever values 0 .. done-1 are taken and value `done` is not yet
// there (with one job: before it is computed), and about every 0.2 s while
// it waits, so that whatever was taken can be written out before the wait.
// An exception from compute is rethrown on the calling thread when its turn
// comes; one from take propagates after the threads have stopped.  Jobs left
// without a value of their own (fewer values than jobs, or the last few)
// share the evaluations of the others (set_evaluation_threads), with the same
// results.

#include <cstddef>
#include <functional>

#include "cli/answer.h"

namespace gcrcrit::cli {

void compute_in_order(std::size_t count, unsigned jobs,
                      const std::function<Answer(std::size_t)>& compute,
                      const std::function<bool(std::size_t, const Answer&)>& take,
                      const std::function<void(std::size_t)>& waiting);

// The number of processors this process may run on (its CPU affinity mask, as
// taskset or a batch queue sets it), at least 1: the default job count.
unsigned available_processors();

// A progress line on standard error ("table: 1200 of 10000 values, about 8 s
// left"), shown once the work has taken `delay` seconds (kProgressDelay unless
// the caller sets another), refreshed at most every quarter second, and erased
// by clear() (before any other diagnostic and at the end).  Disabled, it
// writes nothing.
inline constexpr double kProgressDelay = 1.0;

class Progress {
 public:
  Progress(std::ostream& err, std::string label, std::size_t total, bool enabled,
           double delay = kProgressDelay);
  void show(std::size_t done);
  void clear();

 private:
  std::ostream& err_;
  std::string label_;
  std::size_t total_;
  bool enabled_;
  double delay_;
  double started_;
  double shown_at_ = 0;
  std::size_t width_ = 0;  // of the line on screen, 0 when none is
};

}  // namespace gcrcrit::cli
