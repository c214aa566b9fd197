#pragma once
// The command line: with no arguments the program starts the dialog; --exact and
// --classic choose how critical values are found; --help and --version print a
// text and end the run.  Anything else, and an option given twice, is refused,
// beside --help and --version as well.

#include <span>
#include <string>

namespace gcrcrit::dialog {

// How the dialog finds the critical value of a request.
enum class Method {
  kValidated,  // the classic value, checked by the certified exact engine
  kExact,      // the certified exact value for every request
  kClassic,    // the classic value alone, as the classic calculator printed it
};

struct CommandLine {
  enum class Action { kDialog, kHelp, kVersion, kRefuse };
  Action action = Action::kDialog;
  Method method = Method::kValidated;
  std::string refusal;  // for kRefuse: the line for standard error
};

CommandLine parse_command_line(std::span<char* const> arguments);

std::string usage_text();
std::string version_text();

// The exit status of a refused command line.
inline constexpr int kUsageStatus = 2;

}  // namespace gcrcrit::dialog
