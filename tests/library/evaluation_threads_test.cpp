// The threads of one evaluation: the same bits for every count, and the
// domain of the setting.

#include <gtest/gtest.h>

#include "gcrcrit/largest_root.h"

namespace gcrcrit {
namespace {

// Puts the process-wide setting back however a test ends.
class EvaluationThreads : public ::testing::Test {
 protected:
  void TearDown() override { set_evaluation_threads(1); }
};

struct Values {
  Certified cdf, sf, log_pdf, upper_quantile;
};

Values compute(const LargestRoot& root) {
  return {root.certified(Quantity::kCdf, 0.9), root.certified(Quantity::kSf, 0.97),
          root.certified(Quantity::kLogPdf, 0.9), root.certified(Quantity::kUpperQuantile, 0.05)};
}

void expect_same_bits(const Certified& one, const Certified& many, const char* what) {
  EXPECT_EQ(one.status, many.status) << what;
  EXPECT_EQ(one.value, many.value) << what;
  EXPECT_EQ(one.lower, many.lower) << what;
  EXPECT_EQ(one.upper, many.upper) << what;
}

TEST_F(EvaluationThreads, DefaultIsOneAndTheCountIsKept) {
  EXPECT_EQ(evaluation_threads(), 1);
  set_evaluation_threads(kMaximumEvaluationThreads);
  EXPECT_EQ(evaluation_threads(), kMaximumEvaluationThreads);
  set_evaluation_threads(3);
  EXPECT_EQ(evaluation_threads(), 3);
}

TEST_F(EvaluationThreads, FourThreadsGiveTheBitsOfOne) {
  // s from which four threads share an evaluation, and an odd s, whose
  // matrix has a row and a column more.
  for (const LargestRoot& root : {LargestRoot(64, 0.0, 30.0), LargestRoot(61, 2.5, 200.0)}) {
    SCOPED_TRACE(root.s());
    set_evaluation_threads(1);
    const Values one = compute(root);
    set_evaluation_threads(4);
    const Values four = compute(root);
    ASSERT_TRUE(one.upper_quantile.certified());
    expect_same_bits(one.cdf, four.cdf, "cdf");
    expect_same_bits(one.sf, four.sf, "sf");
    expect_same_bits(one.log_pdf, four.log_pdf, "log_pdf");
    expect_same_bits(one.upper_quantile, four.upper_quantile, "upper_quantile");
  }
}

TEST_F(EvaluationThreads, CountOutsideTheDomainIsRefusedAndChangesNothing) {
  set_evaluation_threads(2);
  for (const int count : {0, -1, kMaximumEvaluationThreads + 1}) {
    try {
      set_evaluation_threads(count);
      ADD_FAILURE() << count << " was accepted";
    } catch (const InvalidArgument& error) {
      EXPECT_EQ(error.what(),
                "the threads of an evaluation must be from 1 to 64, not " + std::to_string(count));
    }
    EXPECT_EQ(evaluation_threads(), 2);
  }
}

}  // namespace
}  // namespace gcrcrit
