// What a reader of a subcommand's output has while the batch is computed.
// With one job (the default on one processor) each value is flushed before
// the next one is started, so that a slow value holds back none of those
// before it and a signal that ends the run loses none of them.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace gcrcrit::cli {
namespace {

// Keeps what had been written each time the stream was flushed.
class FlushRecorder : public std::stringbuf {
 public:
  std::vector<std::string> flushed;

 protected:
  int sync() override {
    flushed.push_back(str());
    return 0;
  }
};

// Whether one of the flushes handed on exactly `lines`, and nothing after them.
bool flushed_exactly(const std::vector<std::string>& flushed, const std::string& lines) {
  for (const std::string& text : flushed) {
    if (text == lines) return true;
  }
  return false;
}

TEST(OutputFlush, EachValueIsOutBeforeTheNextIsComputed) {
  const std::vector<std::vector<std::string_view>> commands = {
      {"critical", "--jobs", "1", "--s", "2", "--m", "0", "--n", "1", "0.05", "0.01", "0.1"},
      {"cdf", "--jobs", "1", "--format", "csv", "--s", "2", "--m", "0", "--n", "1", "0.2", "0.5"},
  };
  for (const auto& command : commands) {
    FlushRecorder recorder;
    std::ostream out(&recorder);
    std::istringstream in;
    std::ostringstream err;
    ASSERT_EQ(run_command(command, {in, out, err, false}), kAllAnswered) << err.str();
    const std::string output = recorder.str();
    // Every line, with all those before it, was handed on by a flush of its own.
    for (std::size_t end = output.find('\n'); end != std::string::npos;
         end = output.find('\n', end + 1)) {
      EXPECT_TRUE(flushed_exactly(recorder.flushed, output.substr(0, end + 1)))
          << command.front() << ": not flushed after " << output.substr(0, end + 1);
    }
  }
}

}  // namespace
}  // namespace gcrcrit::cli
