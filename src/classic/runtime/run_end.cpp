#include "classic/runtime/run_end.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "classic/runtime/line_writer.h"

namespace gcrcrit::run {
namespace {

constexpr std::uint32_t kInputErrorBase = 0xC0000000u;

const char* function_name(Function function) {
  switch (function) {
    case Function::kSqrt:
      return "sqrt";
    case Function::kLog:
      return "log";
    case Function::kExp:
      return "exp";
  }
  return "?";
}

// The run-time error number and the kind of fault, as the classic math library
// reports them.
int fault_number(MathFault fault) {
  switch (fault) {
    case MathFault::kDomain:
      return 6201;
    case MathFault::kSingularity:
      return 6202;
    case MathFault::kOverflow:
      return 6203;
  }
  return 0;
}

const char* fault_name(MathFault fault) {
  switch (fault) {
    case MathFault::kDomain:
      return "DOMAIN";
    case MathFault::kSingularity:
      return "SING";
    case MathFault::kOverflow:
      return "OVERFLOW";
  }
  return "?";
}

const char* input_error_text(InputError error) {
  switch (error) {
    case InputError::kEndOfFile:
      return "end of file during read";
    case InputError::kSyntax:
      return "syntax error in the input";
    case InputError::kConversion:
      return "input conversion error";
  }
  return "?";
}

}  // namespace

Outcome program_stop_outcome() {
  return Outcome{0, {}};
}

Outcome elementary_stop_outcome(Function function, MathFault fault) {
  const std::string eol(console::kLineEnd);
  std::string text = eol;
  text += "run-time error M" + std::to_string(fault_number(fault)) + ": MATH" + eol;
  text += std::string("- ") + function_name(function) + ": " + fault_name(fault) + " error" + eol;
  return Outcome{kElementaryStopStatus, text};
}

Outcome input_diagnostic_outcome(InputError error) {
  const int number = static_cast<int>(error);
  std::string text = std::string(kProgramName) + ": error " + std::to_string(number) + ": " +
                     input_error_text(error) + ", reading standard input" +
                     std::string(console::kLineEnd);
  // The status is the 32-bit pattern 0xC0000000 + number; POSIX keeps its low byte.
  const auto status =
      static_cast<std::int32_t>(kInputErrorBase + static_cast<std::uint32_t>(number));
  return Outcome{status, text};
}

Outcome write_error_outcome(int error_number) {
  const char* reason = std::strerror(error_number != 0 ? error_number : EIO);
  return Outcome{kWriteErrorStatus, std::string(kProgramName) +
                                        ": error writing standard output: " + reason +
                                        std::string(console::kLineEnd)};
}

Outcome read_error_outcome(const std::error_code& cause) {
  return Outcome{kReadErrorStatus, std::string(kProgramName) + ": error reading standard input: " +
                                       cause.message() + std::string(console::kLineEnd)};
}

#ifdef _WIN32
#define GCRCRIT_EOL "\r\n"
#else
#define GCRCRIT_EOL "\n"
#endif

Outcome out_of_memory_outcome() {
  return Outcome{kOutOfMemoryStatus, out_of_memory_message()};
}

const char* out_of_memory_message() noexcept {
  return "gcrcrit: out of memory" GCRCRIT_EOL;
}

const char* interrupt_message(Interrupt interrupt) noexcept {
  switch (interrupt) {
    case Interrupt::kControlC:
      return "gcrcrit: program aborting due to control-C event" GCRCRIT_EOL;
    case Interrupt::kControlBreak:
      return "gcrcrit: program aborting due to control-BREAK event" GCRCRIT_EOL;
    case Interrupt::kWindowClose:
      return "gcrcrit: program aborting due to window-CLOSE event" GCRCRIT_EOL;
  }
  return "";
}
#undef GCRCRIT_EOL

int interrupt_status(Interrupt interrupt) noexcept {
  switch (interrupt) {
    case Interrupt::kControlC:
      return 0;
    case Interrupt::kControlBreak:
      return 1;
    case Interrupt::kWindowClose:
      return 2;
  }
  return 0;
}

void end(Outcome outcome) {
  throw Ended(std::move(outcome));
}

}  // namespace gcrcrit::run
