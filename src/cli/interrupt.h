#pragma once
// Interrupts of a subcommand.  SIGINT and SIGTERM cancel the run (its
// Cancellation), so that the values in progress stop within a step and those
// finished are written out; the program then ends by the same signal, with
// its default action, as a script expects of any command.  A signal ignored
// when the program starts (nohup) stays ignored.

#include "gcrcrit/largest_root.h"

namespace gcrcrit::cli {

// While it lives, SIGINT and SIGTERM (unless ignored) cancel cancellation().
// There is at most one at a time in a process.
class SignalCancellation {
 public:
  SignalCancellation();
  ~SignalCancellation();
  SignalCancellation(const SignalCancellation&) = delete;
  SignalCancellation& operator=(const SignalCancellation&) = delete;

  const Cancellation& cancellation() const;
  // The signal that cancelled the run, or 0.
  int caught() const;
  // Ends the process by the signal caught, with its default action; returns
  // when none was caught.
  void end_by_caught_signal();
};

}  // namespace gcrcrit::cli
