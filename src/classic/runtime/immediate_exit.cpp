#include "classic/runtime/immediate_exit.h"

#include <atomic>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace gcrcrit::run {
namespace {

// Set by the first caller.  Several threads can fail at once (each worker's
// allocation, a signal during a failure); the line is written once and the
// later callers wait for the first to end the process.
std::atomic_flag ending;

[[noreturn]] void wait_for_the_end() noexcept {
  for (;;) {
#ifdef _WIN32
    Sleep(INFINITE);
#else
    ::pause();
#endif
  }
}

}  // namespace

void exit_at_once(const char* line, int status) noexcept {
  if (ending.test_and_set()) wait_for_the_end();
#ifdef _WIN32
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(std::strlen(line)), &written,
            nullptr);
  ExitProcess(static_cast<UINT>(status));
#else
  const std::size_t length = std::strlen(line);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(STDERR_FILENO, line + done, length - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::_exit(status);
#endif
}

}  // namespace gcrcrit::run
