#include "runtime/interrupts.h"

#include <cstring>

#include "runtime/run_end.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#include <csignal>
#endif

namespace gcrcrit::run {
namespace {

[[noreturn]] void abort_run(Interrupt interrupt) {
  const char* message = interrupt_message(interrupt);
#ifdef _WIN32
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(std::strlen(message)),
            &written, nullptr);
  ExitProcess(static_cast<UINT>(interrupt_status(interrupt)));
#else
  const std::size_t length = std::strlen(message);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(STDERR_FILENO, message + done, length - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::_exit(interrupt_status(interrupt));
#endif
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
  for (int signal_number : {SIGINT, SIGQUIT, SIGHUP}) sigaction(signal_number, &action, nullptr);
#endif
}

}  // namespace gcrcrit::run
