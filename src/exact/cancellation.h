#pragma once
// A caller's request to stop the evaluations of its thread.
//
// A thread may watch one flag (set_watched_cancellation); the evaluator looks at
// it before each evaluation it counts against the work budget, and the
// Pfaffian before each elimination step, so that a raised flag ends a long
// value within one step.  A stopped question answers as a spent budget does
// (declined, never guessed); the caller tells the two apart by its flag.
// Nothing that is computed depends on the flag: a value that finishes is the
// same bits with or without one.

#include <atomic>

namespace gcrcrit::exact {

namespace detail {
inline thread_local const std::atomic<bool>* watched_cancellation = nullptr;
}  // namespace detail

// Makes `flag` (or none, for null) the one the calling thread's evaluations
// obey, and returns the one it replaces.
inline const std::atomic<bool>* set_watched_cancellation(const std::atomic<bool>* flag) {
  const std::atomic<bool>* previous = detail::watched_cancellation;
  detail::watched_cancellation = flag;
  return previous;
}

// Whether the calling thread's watched flag is raised.
inline bool cancellation_requested() {
  const std::atomic<bool>* flag = detail::watched_cancellation;
  return flag != nullptr && flag->load(std::memory_order_relaxed);
}

}  // namespace gcrcrit::exact
