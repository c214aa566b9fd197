#pragma once
// The ends of a run.
//
// A run of gcrcrit ends in one of four ways: the program stop (status 0, nothing
// more printed), an elementary-function stop (status 3, two lines on standard
// error), an input diagnostic of the free-field reader (status 0xC0000000 plus the
// error number, one line on standard error) or a console interrupt.  Failures of
// the system rather than of the input end it as well: an error reading standard
// input (status 74) and memory exhausted (status 71), each with one line on
// standard error.  All but the interrupts are decided here, in one place: the
// exit status and the exact text for standard error.  The decision is thrown as
// `Ended`, so that it unwinds to the program's main, which alone ends the
// process; tests and the fuzzer catch it instead and look at it.  Console
// interrupts and memory exhausted inside the C libraries end the process from
// their handlers (interrupts.h, allocation_failure.h), with texts built here.

#include <exception>
#include <string>
#include <system_error>

namespace gcrcrit::run {

// The name that prefixes every diagnostic line of the program.
inline constexpr const char* kProgramName = "gcrcrit";

struct Outcome {
  int status = 0;          // the process exit status
  std::string diagnostic;  // text for standard error, line ends included; may be empty
};

// Thrown to end the run.  Nothing but the program's main (or a test harness)
// catches it.
class Ended : public std::exception {
 public:
  explicit Ended(Outcome outcome) : outcome_(std::move(outcome)) {}
  const Outcome& outcome() const noexcept { return outcome_; }
  const char* what() const noexcept override { return "run ended"; }

 private:
  Outcome outcome_;
};

// The exit status of every elementary-function stop.
inline constexpr int kElementaryStopStatus = 3;

enum class Function { kSqrt, kLog, kExp };
enum class MathFault { kDomain, kSingularity, kOverflow };

// The error numbers of the input diagnostics; the exit status is 0xC0000000 plus
// the number.
enum class InputError { kEndOfFile = 24, kSyntax = 59, kConversion = 64 };

enum class Interrupt { kControlC, kControlBreak, kWindowClose };

// A failed write to standard output ends the run at once with one line naming
// the system's error, and the status of an I/O error (EX_IOERR).
inline constexpr int kWriteErrorStatus = 74;
// A failed read of standard input ends it in the same way; memory exhausted
// with the status of a failure of the system (EX_OSERR).
inline constexpr int kReadErrorStatus = kWriteErrorStatus;
inline constexpr int kOutOfMemoryStatus = 71;

Outcome program_stop_outcome();
Outcome elementary_stop_outcome(Function function, MathFault fault);
Outcome input_diagnostic_outcome(InputError error);
// `error_number` is the errno of the failed write (0 when unknown).
Outcome write_error_outcome(int error_number);
// A failed read of standard input, by its cause (EISDIR, EBADF, EIO ...).
Outcome read_error_outcome(const std::error_code& cause);
Outcome out_of_memory_outcome();

// The line for memory exhausted, line end included: a static text, for the
// allocation hooks that cannot allocate.
const char* out_of_memory_message() noexcept;

// The line an interrupt writes to standard error (line end included) and its
// exit status.  The texts are static, so a signal handler may use them.
const char* interrupt_message(Interrupt interrupt) noexcept;
int interrupt_status(Interrupt interrupt) noexcept;

[[noreturn]] void end(Outcome outcome);
[[noreturn]] inline void program_stop() {
  end(program_stop_outcome());
}
[[noreturn]] inline void elementary_stop(Function function, MathFault fault) {
  end(elementary_stop_outcome(function, fault));
}
[[noreturn]] inline void input_diagnostic(InputError error) {
  end(input_diagnostic_outcome(error));
}
[[noreturn]] inline void write_error(int error_number) {
  end(write_error_outcome(error_number));
}
[[noreturn]] inline void read_error(const std::error_code& cause) {
  end(read_error_outcome(cause));
}

}  // namespace gcrcrit::run
