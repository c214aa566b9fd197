#include "classic/runtime/interrupts.h"

#include "classic/runtime/immediate_exit.h"
#include "classic/runtime/run_end.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace gcrcrit::run {
namespace {

[[noreturn]] void abort_run(Interrupt interrupt) {
  exit_at_once(interrupt_message(interrupt), interrupt_status(interrupt));
}

#ifdef _WIN32
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      abort_run(Interrupt::kControlC);
    case CTRL_BREAK_EVENT:
      abort_run(Interrupt::kControlBreak);
    case CTRL_CLOSE_EVENT:
      abort_run(Interrupt::kWindowClose);
    default:
      return FALSE;
  }
}
#else
extern "C" void on_signal(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      abort_run(Interrupt::kControlC);
    case SIGQUIT:
      abort_run(Interrupt::kControlBreak);
    default:
      abort_run(Interrupt::kWindowClose);
  }
}
#endif

}  // namespace

void install_interrupt_handlers() {
#ifdef _WIN32
  SetConsoleCtrlHandler(on_console_event, TRUE);
#else
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGQUIT, SIGHUP}) {
    // A signal ignored by whoever started the run (nohup, the background jobs of a
    // non-interactive shell) stays ignored.
    struct sigaction inherited {};
    if (sigaction(signal_number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal_number, &action, nullptr);
  }
#endif
}

}  // namespace gcrcrit::run
