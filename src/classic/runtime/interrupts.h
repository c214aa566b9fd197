#pragma once
// Console interrupts.
//
// Ctrl-C, Ctrl-Break and closing the console end the run at once with one line on
// standard error and exit status 0, 1 or 2.  On POSIX systems the three events are
// SIGINT (Ctrl-C), SIGQUIT (Ctrl-\, the break key of a terminal) and SIGHUP (the
// terminal went away); on Windows they are the console control events.  A signal
// that is ignored when the program starts (nohup, the background jobs of a
// non-interactive shell) stays ignored.  The handlers use only async-signal-safe
// calls.

namespace gcrcrit::run {

void install_interrupt_handlers();

}  // namespace gcrcrit::run
