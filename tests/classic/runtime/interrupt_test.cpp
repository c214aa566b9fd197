// Console interrupts end to end: the program is started on pipes, waits at its
// prompt, receives the signal, and must end with the interrupt's line and status,
// unless it was started with the signal ignored.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

struct Child {
  pid_t pid = -1;
  int input = -1;   // the child's standard input, write end
  int output = -1;  // the child's standard output, read end
  int error = -1;   // the child's standard error, read end
};

// Starts the program on pipes, with `ignored` signals set to be ignored, as nohup
// and a non-interactive shell's background jobs start it.
Child start(const char* program, std::initializer_list<int> ignored = {}) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    for (int signal_number : ignored) signal(signal_number, SIG_IGN);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  return Child{pid, in[1], out[0], err[0]};
}

// Reads from fd until `marker` has arrived or the stream ends or 10 s pass.
std::string read_until(int fd, const std::string& marker) {
  std::string text;
  char buffer[4096];
  while (text.find(marker) == std::string::npos) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

struct InterruptCase {
  int signal_number;
  int status;
  const char* line;
};

TEST(ConsoleInterrupts, EndTheRunWithTheirLineAndStatus) {
  const char* program = std::getenv("GCRCRIT_BINARY");
  ASSERT_NE(program, nullptr) << "GCRCRIT_BINARY names the program under test";
  const InterruptCase cases[] = {
      {SIGINT, 0, "gcrcrit: program aborting due to control-C event\n"},
      {SIGQUIT, 1, "gcrcrit: program aborting due to control-BREAK event\n"},
      {SIGHUP, 2, "gcrcrit: program aborting due to window-CLOSE event\n"},
  };
  for (const auto& c : cases) {
    Child child = start(program);
    ASSERT_GT(child.pid, 0);
    const std::string prompt = read_until(child.output, "ALPHA for next critical value.\n");
    EXPECT_NE(prompt.find("ALPHA for next critical value."), std::string::npos);
    kill(child.pid, c.signal_number);
    const std::string error = read_until(child.error, "\n");
    int status = 0;
    waitpid(child.pid, &status, 0);
    for (int fd : {child.input, child.output, child.error}) close(fd);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << c.signal_number << " was not handled";
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(error, c.line);
  }
}

TEST(ConsoleInterrupts, IgnoredAtTheStartStayIgnored) {
  const char* program = std::getenv("GCRCRIT_BINARY");
  ASSERT_NE(program, nullptr) << "GCRCRIT_BINARY names the program under test";
  Child child = start(program, {SIGINT, SIGQUIT, SIGHUP});
  ASSERT_GT(child.pid, 0);
  read_until(child.output, "ALPHA for next critical value.\n");
  for (int signal_number : {SIGHUP, SIGINT, SIGQUIT}) kill(child.pid, signal_number);
  // The run goes on: it answers a request, then stops normally.
  const std::string requests = "2 0 1 0.05\n2 0 0 0\n";
  ASSERT_EQ(write(child.input, requests.data(), requests.size()),
            static_cast<ssize_t>(requests.size()));
  const std::string output = read_until(child.output, "telling me to stop.\n");
  const std::string error = read_until(child.error, "\n");
  int status = 0;
  waitpid(child.pid, &status, 0);
  for (int fd : {child.input, child.output, child.error}) close(fd);
  EXPECT_NE(output.find("0.89429."), std::string::npos) << output;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(error, "");
}

}  // namespace
