#pragma once
// The command line for scripts: gcrcrit SUBCOMMAND [OPTIONS] [VALUES].
//
//   critical  exact critical values, P(theta_1 > x) = alpha
//   pvalue    exact p-values P(theta_1 > theta)
//   cdf, pdf  the distribution function and the density
//   table     a grid of critical values
//
// The command writes its output and diagnostics to the streams it is given
// and returns the exit status; it never ends the process.

#include <iosfwd>
#include <span>
#include <string_view>

#include "gcrcrit/largest_root.h"

namespace gcrcrit::cli {

inline constexpr int kAllAnswered = 0;
inline constexpr int kSomeDeclined = 1;
inline constexpr int kRefused = 2;
inline constexpr int kOutOfMemory = 71;  // EX_OSERR, as the dialog's
inline constexpr int kWriteFailed = 74;  // EX_IOERR, as the dialog's
// The run was stopped by its Cancellation (an interrupt) before its end; the
// values written so far are out.
inline constexpr int kInterrupted = 130;

struct Streams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool progress = false;  // standard error is a terminal: a progress line may be shown
  // Stops the run, from another thread or a signal handler: no value is
  // written after those finished.
  const Cancellation* cancellation = nullptr;
};

// Whether the program's first argument starts the command line.
bool is_subcommand(std::string_view word);

// `arguments` starts with the subcommand's name.
int run_command(std::span<const std::string_view> arguments, Streams streams);
int run_command(std::span<char* const> arguments, Streams streams);

// Whether the process's standard error is a terminal.
bool standard_error_is_terminal();

}  // namespace gcrcrit::cli
