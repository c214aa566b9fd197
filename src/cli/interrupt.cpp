#include "cli/interrupt.h"

#include <array>
#include <atomic>
#include <csignal>

namespace gcrcrit::cli {
namespace {

constexpr std::array kCancellingSignals = {SIGINT, SIGTERM};

// What a signal handler may touch: a lock-free flag and a lock-free int.
Cancellation the_cancellation;
std::atomic<int> caught_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void cancel_run(int signal_number) {
  caught_signal.store(signal_number, std::memory_order_relaxed);
  the_cancellation.cancel();
}

#ifdef _WIN32
bool ignored(int) {
  return false;
}

void take(int signal_number) {
  std::signal(signal_number, cancel_run);
}
#else
bool ignored(int signal_number) {
  struct sigaction current {};
  return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Reads and writes go on after the handler (SA_RESTART): the run notices the
// cancellation between its steps.
void take(int signal_number) {
  struct sigaction action {};
  action.sa_handler = cancel_run;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}
#endif

}  // namespace

SignalCancellation::SignalCancellation() {
  for (const int signal_number : kCancellingSignals) {
    if (!ignored(signal_number)) take(signal_number);
  }
}

SignalCancellation::~SignalCancellation() {
  for (const int signal_number : kCancellingSignals) {
    if (!ignored(signal_number)) std::signal(signal_number, SIG_DFL);
  }
}

const Cancellation& SignalCancellation::cancellation() const {
  return the_cancellation;
}

int SignalCancellation::caught() const {
  return caught_signal.load(std::memory_order_relaxed);
}

void SignalCancellation::end_by_caught_signal() {
  const int signal_number = caught();
  if (signal_number == 0) return;
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace gcrcrit::cli
