#pragma once
// Ending the process at once, from a place where nothing may be allocated or
// unwound: a signal handler or an allocation hook.  Writes a static line to
// standard error and exits with the status, without running destructors or
// exit handlers.

namespace gcrcrit::run {

[[noreturn]] void exit_at_once(const char* line, int status) noexcept;

}  // namespace gcrcrit::run
