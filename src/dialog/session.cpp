#include "dialog/session.h"

#include <istream>
#include <new>

#include "classic/methods/methods.h"
#include "classic/runtime/line_writer.h"
#include "dialog/command_line.h"
#include "dialog/driver.h"

namespace gcrcrit::dialog {
namespace {

CriticalValueMethod method_function(Method method) {
  switch (method) {
    case Method::kClassic:
      return classic_critical_value;
    case Method::kExact:
      return certified_critical_value;
    case Method::kValidated:
      break;
  }
  return validated_critical_value;
}

run::Outcome run_command_line(const CommandLine& command_line, std::istream& in) {
  switch (command_line.action) {
    case CommandLine::Action::kHelp:
      console::write_text(usage_text());
      return run::Outcome{};
    case CommandLine::Action::kVersion:
      console::write_text(version_text());
      return run::Outcome{};
    case CommandLine::Action::kRefuse:
      return run::Outcome{kUsageStatus, command_line.refusal};
    case CommandLine::Action::kDialog:
      break;
  }
  run_dialog(in, method_function(command_line.method));
}

}  // namespace

run::Outcome run_session(std::span<char* const> arguments, std::istream& in) {
  try {
    return run_command_line(parse_command_line(arguments), in);
  } catch (const run::Ended& ended) {
    return ended.outcome();
  } catch (const std::bad_alloc&) {
    return run::out_of_memory_outcome();
  }
}

}  // namespace gcrcrit::dialog
