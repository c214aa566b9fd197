// gcrcrit: critical values of the greatest characteristic root.
//
// The program's main is the only place that ends the process: the session
// returns how the run ended, and main writes its diagnostic and exits with its
// status.

#include <cerrno>
#include <iostream>
#include <span>

#include "classic/runtime/allocation_failure.h"
#include "classic/runtime/elementary.h"
#include "classic/runtime/interrupts.h"
#include "classic/runtime/run_end.h"
#include "cli/command.h"
#include "cli/interrupt.h"
#include "dialog/session.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // Line ends are written as CR LF by the line writer itself.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  std::ios::sync_with_stdio(false);
  gcrcrit::math::establish_floating_point_environment();
  gcrcrit::run::install_allocation_failure_hooks();
  gcrcrit::run::bound_allocation_arenas();

  const auto arguments = std::span<char* const>(argv, static_cast<std::size_t>(argc)).subspan(1);
  if (!arguments.empty() && gcrcrit::cli::is_subcommand(arguments.front())) {
    // Ctrl-C (SIGINT) or SIGTERM stops the values in progress, the values
    // finished are written out, and the run ends by the signal, as scripts
    // expect of a command.
    gcrcrit::cli::SignalCancellation signals;
    const int status = gcrcrit::cli::run_command(
        arguments, {std::cin, std::cout, std::cerr, gcrcrit::cli::standard_error_is_terminal(),
                    &signals.cancellation()});
    signals.end_by_caught_signal();
    return status;
  }
  gcrcrit::run::install_interrupt_handlers();
  gcrcrit::run::Outcome outcome = gcrcrit::dialog::run_session(arguments, std::cin);
  errno = 0;
  std::cout.flush();
  if (!std::cout && outcome.status != gcrcrit::run::kWriteErrorStatus) {
    outcome = gcrcrit::run::write_error_outcome(errno);
  }
  std::cerr << outcome.diagnostic << std::flush;
  return outcome.status;
}
