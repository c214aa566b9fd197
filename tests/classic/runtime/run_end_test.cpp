#include "classic/runtime/run_end.h"

#include <gtest/gtest.h>

#include <string>

namespace gcrcrit::run {
namespace {

TEST(RunEnds, ProgramStopHasStatusZeroAndNoText) {
  try {
    program_stop();
    FAIL() << "the program stop returned";
  } catch (const Ended& ended) {
    EXPECT_EQ(ended.outcome().status, 0);
    EXPECT_EQ(ended.outcome().diagnostic, "");
  }
}

TEST(RunEnds, InputDiagnosticsNameTheNumberAndStandardInput) {
  const struct {
    InputError error;
    unsigned status;
    const char* text;
  } cases[] = {
      {InputError::kEndOfFile, 0xC0000018u,
       "gcrcrit: error 24: end of file during read, reading standard input"},
      {InputError::kSyntax, 0xC000003Bu,
       "gcrcrit: error 59: syntax error in the input, reading standard input"},
      {InputError::kConversion, 0xC0000040u,
       "gcrcrit: error 64: input conversion error, reading standard input"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = input_diagnostic_outcome(c.error);
    EXPECT_EQ(static_cast<unsigned>(outcome.status), c.status);
    // what a POSIX parent sees is the low byte: the error number itself
    EXPECT_EQ(static_cast<unsigned>(outcome.status) & 0xFFu, static_cast<unsigned>(c.error));
#ifndef _WIN32
    EXPECT_EQ(outcome.diagnostic, std::string(c.text) + "\n");
#endif
  }
}

TEST(RunEnds, InterruptsHaveTheirLinesAndStatuses) {
  EXPECT_STREQ(interrupt_message(Interrupt::kControlC),
               "gcrcrit: program aborting due to control-C event\n");
  EXPECT_STREQ(interrupt_message(Interrupt::kControlBreak),
               "gcrcrit: program aborting due to control-BREAK event\n");
  EXPECT_STREQ(interrupt_message(Interrupt::kWindowClose),
               "gcrcrit: program aborting due to window-CLOSE event\n");
  EXPECT_EQ(interrupt_status(Interrupt::kControlC), 0);
  EXPECT_EQ(interrupt_status(Interrupt::kControlBreak), 1);
  EXPECT_EQ(interrupt_status(Interrupt::kWindowClose), 2);
}

}  // namespace
}  // namespace gcrcrit::run
