// The engine's shortcuts and the double-precision formula beside it: the tail
// bound of the positive series without log-gammas, and the uncertified
// double-precision distribution the search may start from.

#include <arb_hypgeom.h>
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "engine_questions.h"
#include "exact/ball.h"
#include "exact/certification.h"
#include "exact/distribution.h"
#include "exact/double_precision.h"
#include "exact/exact.h"
#include "exact/incomplete_beta.h"
#include "exact/pfaffian.h"
#include "exact/search_start.h"
#include "search_cases.h"

namespace gcrcrit::exact {
namespace {

struct SeriesCase {
  const char* label;
  double p, q, z;
  slong terms;
};

// Cut after a few terms, so that the rest is far above the rounding: the ball
// must still hold the whole sum 2F1(p, 1; q; z), and its radius stay within
// e^(1/6) of the bound t_N / (1 - rho) with t_N from log-gammas.
TEST(PositiveSeries, BoundsTheRestTightlyWithoutLogGammas) {
  const SeriesCase cases[] = {
      // p > q: log (p)_k / (q)_k convex in k.
      {"p above q", 30.0, 3.0, 0.3, 12},
      {"p above q, rising terms", 10030.0, 31.0, 0.003, 40},
      {"huge p", 1.0e12, 2.0, 1.0e-13, 6},
      // p < q: concave, the trapezoidal rule alone.
      {"p below q", 0.5, 20.0, 0.9, 3},
      {"p below one", 0.001, 1.001, 0.5, 8},
      // The shortest cuts: t_1 from f(0) alone, and t_2 without an integral.
      {"one term", 7.5, 2.5, 0.2, 1},
      {"two terms", 7.5, 2.5, 0.2, 2},
  };
  constexpr slong kPrec = 256;
  for (const auto& c : cases) {
    Ball z, sum, reference, p, one, q;
    arb_set_d(z, c.z);
    ASSERT_TRUE(positive_series(sum, Rational(c.p), Rational(c.q), z, c.terms, kPrec)) << c.label;
    arb_set_d(p, c.p);
    arb_one(one);
    arb_set_d(q, c.q);
    arb_hypgeom_2f1(reference, p, one, q, z, 0, kPrec);
    EXPECT_TRUE(arb_contains(sum, reference)) << c.label;
    // t_N = Gamma(p + N) Gamma(q) / (Gamma(p) Gamma(q + N)) z^N, and rho.
    const double n = static_cast<double>(c.terms);
    const double log_term = std::lgamma(c.p + n) - std::lgamma(c.p) + std::lgamma(c.q) -
                            std::lgamma(c.q + n) + n * std::log(c.z);
    const double rho = std::fmax(c.z * (c.p + n) / (c.q + n), c.z);
    const double bound = std::exp(log_term) / (1.0 - rho);
    const double radius = mag_get_d(arb_radref(sum.get()));
    EXPECT_GT(radius, 0.999 * bound) << c.label;
    EXPECT_LT(radius, 1.19 * bound) << c.label;
  }
}

// Where double precision suffices (a few roots), the double-precision formula
// follows the certified distribution closely; it is only ever an estimate.
TEST(DoublePrecisionDistribution, FollowsTheCertifiedDistributionForFewRoots) {
  struct Case {
    int s;
    double m, n, x;
  };
  const Case cases[] = {
      {1, 0.0, 1.0, 0.5},      {2, 0.0, 1.0, 0.894287109375}, {2, -0.5, 10.0, 0.2},
      {2, 25.0, 1000.0, 0.05}, {3, 2.0, 10000.0, 0.001},      {3, 10.0, 5.0, 0.9},
      {3, 0.5, 2.0, 0.999},
  };
  for (const auto& c : cases) {
    const auto certified = distribution({c.s, c.m, c.n}, c.x);
    ASSERT_TRUE(certified.has_value());
    const double estimate = DoublePrecisionDistribution(c.s, c.m, c.n).evaluate(c.x);
    EXPECT_NEAR(estimate, certified->midpoint, 1.0e-9 * certified->midpoint)
        << "s " << c.s << " m " << c.m << " n " << c.n << " x " << c.x;
  }
}

TEST(DoublePrecisionDistribution, EndsOfTheUnitInterval) {
  const DoublePrecisionDistribution distribution(3, 1.0, 4.0);
  EXPECT_EQ(distribution.evaluate(0.0), 0.0);
  EXPECT_EQ(distribution.evaluate(-0.5), 0.0);
  EXPECT_EQ(distribution.evaluate(1.0), 1.0);
  EXPECT_EQ(distribution.evaluate(2.0), 1.0);
  EXPECT_TRUE(std::isnan(distribution.evaluate(std::numeric_limits<double>::quiet_NaN())));
}

// Starts of the critical-value search, good and wrong: every start gives the
// answer of the full certified search.
using search_cases::kStartCases;
using search_cases::start_at;
using search_cases::StartCase;

TEST(SearchStart, DoublePrecisionOnlyWhereItHolds) {
  const double logit_of_level = std::log(0.95) - std::log(0.05);
  const auto start = double_precision_start({3, 2.0, 1000.0}, logit_of_level);
  ASSERT_TRUE(start.has_value());
  const auto value = critical_value({3, 2.0, 1000.0}, 0.05);
  ASSERT_TRUE(value.has_value());
  EXPECT_NEAR(start->x, *value, 1.0e-9);
  EXPECT_GT(start->slope, 0.0);
  // Too many roots for double precision, and a level it cannot resolve.
  EXPECT_FALSE(
      double_precision_start({kDoublePrecisionStartRoots + 1, 2.0, 1000.0}, logit_of_level));
  EXPECT_FALSE(double_precision_start({3, 2.0, 1000.0}, std::log(1.0e20)));
}

TEST(SearchStart, TracyWidomNearTheValueForManyRoots) {
  const double logit_of_level = std::log(0.95) - std::log(0.05);
  const struct {
    Parameters parameters;
    double tolerance;
  } cases[] = {{{10, 5.0, 20.0}, 1e-2}, {{30, 5.0, 20.0}, 1e-3}, {{50, 0.0, 100.0}, 1e-3}};
  for (const auto& c : cases) {
    const auto start = tracy_widom_start(c.parameters, logit_of_level);
    ASSERT_TRUE(start.has_value());
    EXPECT_FALSE(start->close);
    const auto value = rounded_critical_value(c.parameters, 0.05, 5);
    ASSERT_TRUE(value.has_value());
    EXPECT_NEAR(start->x, *value, c.tolerance) << "s " << c.parameters.s;
    EXPECT_GT(start->slope, 0.0);
  }
  EXPECT_FALSE(tracy_widom_start({1, 0.0, 1.0}, logit_of_level));
  EXPECT_FALSE(tracy_widom_start({10, 0.0, 1.0}, -std::log(1.0e20)));
}

TEST(SearchStart, AWrongStartStillGivesTheProvenDecimalValue) {
  for (const auto& c : kStartCases) {
    const auto full = rounded_critical_value_from(c.parameters, c.alpha, 5, std::nullopt);
    ASSERT_TRUE(full.has_value());
    // One cell off, at the ends of [0, 1], and far off: the walk, or the
    // fall-back to the full search.
    for (double x : {*full + 1.0e-5, *full - 2.0e-5, 0.0, 1.0, 0.5 * *full, 0.5 + 0.5 * *full}) {
      const auto from_start =
          rounded_critical_value_from(c.parameters, c.alpha, 5, start_at(x, 1.0));
      EXPECT_EQ(from_start, full) << "s " << c.parameters.s << " start " << x;
    }
    // Rough starts only start the certified estimate, whatever their slope.
    for (double slope : {1.0e-9, 1.0, 1.0e9}) {
      const auto from_start = rounded_critical_value_from(
          c.parameters, c.alpha, 5, start_at(0.5 + 0.5 * *full, slope, false));
      EXPECT_EQ(from_start, full) << "s " << c.parameters.s << " slope " << slope;
    }
    EXPECT_EQ(rounded_critical_value(c.parameters, c.alpha, 5), full);
  }
}

// Rough starts far below the value at s = 10, where the Tracy-Widom start is
// the usual one: the decimal search must recover as the double search does.
TEST(SearchStart, ARoughStartFarBelowStillGivesTheProvenDecimalValue) {
  const Parameters parameters{10, 0.0, 10.0};
  const auto full = rounded_critical_value_from(parameters, 0.05, 5, std::nullopt);
  ASSERT_TRUE(full.has_value());
  const struct {
    double fraction, slope;
  } starts[] = {{0.5, 0.1}, {0.3, 1.0}, {0.5, 1.0}, {0.3, 0.1}};
  for (const auto& start : starts) {
    for (bool close : {false, true}) {
      const auto from_start = rounded_critical_value_from(
          parameters, 0.05, 5, start_at(start.fraction * *full, start.slope, close));
      EXPECT_EQ(from_start, full) << "start " << start.fraction << " of the value, slope "
                                  << start.slope << (close ? ", close" : ", rough");
    }
  }
}

TEST(SearchStart, AWrongStartStillGivesTheProvenDouble) {
  for (const auto& c : kStartCases) {
    const auto full = quantile_from(c.parameters, c.alpha, Tail::kUpper, std::nullopt);
    ASSERT_TRUE(full.has_value());
    // Close with the right slope, far off, and with slopes far too small
    // (a huge first step) and far too large (a tiny one).
    const SearchStart starts[] = {start_at(full->value * (1.0 + 1e-12), 1.0),
                                  start_at(0.5 * full->value, 1.0), start_at(0.999, 1.0e-9),
                                  start_at(full->value * 0.9, 1.0e9)};
    for (const auto& start : starts) {
      const auto from_start = quantile_from(c.parameters, c.alpha, Tail::kUpper, start);
      ASSERT_TRUE(from_start.has_value());
      EXPECT_EQ(from_start->value, full->value) << "s " << c.parameters.s << " start " << start.x;
      EXPECT_EQ(from_start->lower, full->lower);
      EXPECT_EQ(from_start->upper, full->upper);
    }
  }
}

// A rough start begins Newton's method on P and its density (from one
// elimination): from near and far below and above the value, at every cell
// size from 0.1 to 1e-7 (where its first step is taken without evaluating at
// its end, and lands in a neighbouring cell or beyond), the proof must walk to
// the proven cell or fall back to the other searches.
TEST(NewtonEstimate, EveryStartAndCellSizeGivesTheProvenDecimalValue) {
  const StartCase cases[] = {{{10, 0.0, 10.0}, 0.05}, {{12, 25.0, 1000.0}, 0.01}};
  for (const auto& c : cases) {
    for (int decimals : {1, 3, 5, 7}) {
      const auto full = rounded_critical_value_from(c.parameters, c.alpha, decimals, std::nullopt);
      ASSERT_TRUE(full.has_value());
      const auto exact = critical_value(c.parameters, c.alpha);
      ASSERT_TRUE(exact.has_value());
      for (double x : {*exact * (1.0 - 1e-6), *exact * 1.001, *exact * 0.9, *exact * 0.3,
                       *exact + 0.5 * (1.0 - *exact), 1.0 - 1e-9}) {
        const auto from_start =
            rounded_critical_value_from(c.parameters, c.alpha, decimals, start_at(x, 1.0, false));
        EXPECT_EQ(from_start, full)
            << "s " << c.parameters.s << ", " << decimals << " decimals, start " << x;
      }
    }
  }
}

// The double from a rough start: Newton's method to a few ulps, from near
// and far on both sides (where it does not settle, Brent's estimate), then
// the walk to the proven rounding interval, the same as from the full search.
TEST(NewtonEstimate, EveryRoughStartGivesTheProvenDouble) {
  const StartCase cases[] = {
      {{10, 0.0, 10.0}, 0.05}, {{12, 25.0, 1000.0}, 0.01}, {{3, 2.0, 1000.0}, 0.01}};
  for (const auto& c : cases) {
    const auto full = quantile_from(c.parameters, c.alpha, Tail::kUpper, std::nullopt);
    ASSERT_TRUE(full.has_value());
    for (double x : {full->value * (1.0 + 1e-9), full->value * 1.001, full->value * 0.3,
                     full->value + 0.5 * (1.0 - full->value), 1.0 - 1e-9}) {
      const auto from_start =
          quantile_from(c.parameters, c.alpha, Tail::kUpper, start_at(x, 1.0, false));
      ASSERT_TRUE(from_start.has_value()) << "s " << c.parameters.s << " start " << x;
      EXPECT_EQ(from_start->value, full->value) << "s " << c.parameters.s << " start " << x;
      EXPECT_EQ(from_start->lower, full->lower);
      EXPECT_EQ(from_start->upper, full->upper);
    }
  }
}

// A comparison starts one limb below the working precision.  Next to the
// critical value, within an ulp, that cannot settle it (the Pfaffian leaves
// some 48 of 64 bits at s = 2): the comparison must go on at full precision
// and still agree with the proven rounding interval.
TEST(LowerPrecisionFirst, WhatItCannotSettleGoesOnAtFullPrecision) {
  for (const auto& c : kStartCases) {
    const auto value = critical_value(c.parameters, c.alpha);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(compare_with_level(c.parameters, std::nextafter(*value, 0.0), c.alpha),
              Comparison::kBelow)
        << "s " << c.parameters.s;
    EXPECT_EQ(compare_with_level(c.parameters, std::nextafter(*value, 1.0), c.alpha),
              Comparison::kAbove)
        << "s " << c.parameters.s;
    // Far from the level the lower precision settles it alone.
    EXPECT_EQ(compare_with_level(c.parameters, 0.5 * *value, c.alpha), Comparison::kBelow);
  }
}

// The size check's enclosure of P(x*) is first asked one limb lower; far
// below the bulk (x* a hundredth of the value at s = 30) that leaves no correct
// bit, and the base precision must still settle it.
TEST(LowerPrecisionFirst, TheSizeCheckGoesOnWhereTheLowerPrecisionIsWide) {
  const StartCase cases[] = {{{10, 0.0, 1000.0}, 0.05}, {{30, 2.0, 20.0}, 0.01}};
  for (const auto& c : cases) {
    const auto value = rounded_critical_value(c.parameters, c.alpha, 5);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(validate_test(c.parameters, c.alpha, *value), Validation::kValid);
    EXPECT_EQ(validate_test(c.parameters, c.alpha, 0.01 * *value), Validation::kInvalid);
    EXPECT_EQ(validate_test(c.parameters, c.alpha, *value + 0.01), Validation::kInvalid);
  }
}

// At s = 50, m = 1000, n = 10 the Pfaffian loses some 470 bits at the
// critical value, far more than the first base precision allows for (the model
// of the loss for many roots gives 6.3 bits a root next to 1, and the shapes
// are not both large): the first try one limb below it is wide, is repeated
// one limb below the base its pivots show, and must still settle the cell
// ends and the size check.
TEST(LowerPrecisionFirst, ARetryFollowsTheLossAWideTryShows) {
  const Parameters parameters{50, 1000.0, 10.0};
  const auto value = rounded_critical_value(parameters, 0.05, 5);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(compare_with_level(parameters, *value - 0.5e-5, 0.05), Comparison::kBelow);
  EXPECT_EQ(compare_with_level(parameters, *value + 0.5e-5, 0.05), Comparison::kAbove);
  EXPECT_EQ(validate_test(parameters, 0.05, *value), Validation::kValid);
}

// Far below the bulk (x = 0.999 against a critical value within 1e-10 of 1,
// s = 30, m = 1e9, n = 1) the Pfaffian cancels some 1200 bits and the first
// try is wide; the lower-tail bound must settle the comparison before the
// precision follows that loss, within a budget (6e6 units, some 4.4e6 needed)
// that the evaluation at 1280 bits would overrun.
TEST(LowerPrecisionFirst, TheTailBoundSettlesBeforeThePrecisionFollowsAHugeLoss) {
  Evaluator evaluator({30, 1.0e9, 1.0}, Limits{6.0e6, std::nullopt});
  Ball x, level;
  arb_set_d(x, 0.999);
  set_level(level, 0.05);
  EXPECT_EQ(evaluator.compare(x, level), Comparison::kBelow);
}

// The loss the pivots show, read where the elimination keeps some bits and
// extrapolated where it keeps none: at too low a precision it must lie above
// the precision tried and next to the loss measured at a precision that keeps
// it (s = 30 loses some 220 bits at its critical value for large n, s = 49
// some 420): within the 96 bits that a retry adds, so that the retry settles
// the question.  Far below the loss (128 of 222 bits) the growth of the loss
// from step to step, which speeds up, leaves the reading some 20 bits low.
TEST(PfaffianLoss, ReadFromThePivotsAtTooLowAPrecision) {
  const struct {
    Parameters parameters;
    double x;
    slong low_prec;
  } cases[] = {{{30, 0.0, 1000.0}, 0.061, 128},
               {{30, 25.0, 100.0}, 0.58, 192},
               {{49, 0.0, 1000.0}, 0.1, 320}};
  for (const auto& c : cases) {
    LargestRootDistribution distribution(c.parameters.s, c.parameters.m, c.parameters.n);
    Ball point, probability;
    arb_set_d(point, c.x);
    ASSERT_TRUE(distribution.evaluate(probability, point, 1024, 1.0e12));
    const auto lost = distribution.last_lost_bits();
    ASSERT_TRUE(lost.has_value());
    EXPECT_LE(std::labs(*lost - (1024 - arb_rel_accuracy_bits(probability))), 2);
    ASSERT_TRUE(distribution.evaluate(probability, point, c.low_prec, 1.0e12));
    EXPECT_LT(arb_rel_accuracy_bits(probability), 8) << "s " << c.parameters.s;
    const auto read = distribution.last_lost_bits();
    ASSERT_TRUE(read.has_value()) << "s " << c.parameters.s;
    EXPECT_GE(*read, c.low_prec - 8) << "s " << c.parameters.s;
    EXPECT_GE(*read, *lost - 32) << "s " << c.parameters.s;
    EXPECT_LE(*read, *lost + 48) << "s " << c.parameters.s;
  }
}

// The Pfaffian's steps shared by threads: the same bits, midpoint and radius,
// for every thread count, on a matrix large enough to be shared.  At 2048
// bits Arb's dot products keep caches in the threads that run them, which
// LeakSanitizer reports unless each thread releases its own.
class PfaffianThreads {
 public:
  explicit PfaffianThreads(int count) { set_pfaffian_threads(count); }
  ~PfaffianThreads() { set_pfaffian_threads(1); }
};

Ball probability_with_threads(int threads, const Parameters& parameters, double x, slong prec) {
  const PfaffianThreads scope(threads);
  LargestRootDistribution distribution(parameters.s, parameters.m, parameters.n);
  Ball point, probability;
  arb_set_d(point, x);
  EXPECT_TRUE(distribution.evaluate(probability, point, prec, 1.0e12));
  return probability;
}

TEST(PfaffianThreads, TheSameBitsForEveryThreadCount) {
  const struct {
    Parameters parameters;
    double x;
    slong prec;
  } cases[] = {
      {{60, 2.0, 30.0}, 0.9, 640}, {{60, 2.0, 30.0}, 0.9, 2048}, {{61, 0.0, 1000.0}, 0.1, 1024}};
  for (const auto& c : cases) {
    const Ball one = probability_with_threads(1, c.parameters, c.x, c.prec);
    EXPECT_GE(arb_rel_accuracy_bits(one), 32) << "s " << c.parameters.s;
    for (int threads : {2, 3, 8}) {
      const Ball shared = probability_with_threads(threads, c.parameters, c.x, c.prec);
      EXPECT_TRUE(arb_equal(one, shared))
          << "s " << c.parameters.s << ", " << threads << " threads";
    }
  }
}

// P and its density from one elimination, the pivots kept to A until its
// last pair: P must be the same bits as the elimination of A alone, and the
// density must agree with the one fully pivoted, for odd s (the border of
// A), even s, both bases and a matrix shared among threads.
TEST(BorderedPfaffian, GivesTheSameProbabilityAndTheDensity) {
  const struct {
    Parameters parameters;
    double x;
    slong prec;
    int threads;
  } cases[] = {{{3, 2.0, 10.0}, 0.3, 128, 1},
               {{10, 0.0, 100.0}, 0.2, 256, 1},
               {{11, 25.0, 1.0}, 0.97, 256, 1},
               {{60, 2.0, 30.0}, 0.9, 640, 3}};
  for (const auto& c : cases) {
    const PfaffianThreads scope(c.threads);
    LargestRootDistribution distribution(c.parameters.s, c.parameters.m, c.parameters.n);
    Ball point, alone, together, density, pivoted;
    arb_set_d(point, c.x);
    ASSERT_TRUE(distribution.evaluate(alone, point, c.prec, 1.0e12));
    ASSERT_TRUE(distribution.evaluate_with_density(together, density, point, c.prec, 1.0e12));
    ASSERT_TRUE(distribution.evaluate_density(pivoted, point, c.prec, 1.0e12));
    EXPECT_TRUE(arb_equal(alone, together)) << "s " << c.parameters.s;
    EXPECT_TRUE(arb_overlaps(density, pivoted)) << "s " << c.parameters.s;
    EXPECT_GE(arb_rel_accuracy_bits(density), 16) << "s " << c.parameters.s;
  }
}

// The last pivot of the leading block holds zero (0 +- 2^-10, after the
// exact pivot 1): the leading block's Pfaffian keeps that finite ball, as the
// block alone gives it, and only the bordered Pfaffian is indeterminate.
TEST(BorderedPfaffian, ALastPivotHoldingZeroLeavesTheBlocksBall) {
  BallMatrix alone(4, 4), bordered(6, 6);
  for (BallMatrix* matrix : {&alone, &bordered}) {
    arb_one(matrix->entry(0, 1));
    mag_set_ui_2exp_si(arb_radref(matrix->entry(2, 3)), 1, -10);
  }
  for (slong i = 0; i < 4; ++i) {
    arb_one(bordered.entry(i, 4));
    arb_set_si(bordered.entry(i, 5), i + 1);
  }
  Ball block, inner, whole;
  pfaffian(block, alone, 4, 64);
  bordered_pfaffian(inner, whole, bordered, 4, 64);
  EXPECT_TRUE(arb_is_finite(block));
  EXPECT_TRUE(arb_equal(inner, block));
  EXPECT_FALSE(arb_is_finite(whole));
}

// A limit of the address space is out of reach under AddressSanitizer, which
// reserves terabytes of it.
#if !defined(__SANITIZE_ADDRESS__)
// The size of a new thread's stack, and the address space the process holds.
std::size_t thread_stack_size() {
  pthread_attr_t attributes;
  std::size_t size = 0;
  pthread_getattr_default_np(&attributes);
  pthread_attr_getstacksize(&attributes, &size);
  pthread_attr_destroy(&attributes);
  return size;
}
std::size_t address_space_in_use() {
  std::size_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Ends the process with status 0 if eight threads, under a limit of the
// address space `headroom` bytes above what is in use, give the bits of one.
[[noreturn]] void exit_with_bits_under_limit(const Parameters& parameters, std::size_t headroom) {
  const Ball one = probability_with_threads(1, parameters, 0.9, 640);
  const rlimit limit{address_space_in_use() + headroom, RLIM_INFINITY};
  setrlimit(RLIMIT_AS, &limit);
  const Ball shared = probability_with_threads(8, parameters, 0.9, 640);
  std::_Exit(arb_equal(one, shared) ? 0 : 1);
}

// Threads the system refuses (no address space left for their stacks): the
// steps go on with the threads there are, down to the calling thread alone,
// with the same bits.  Each child is a fresh process, with no stacks of
// earlier threads kept for reuse.
TEST(PfaffianThreadsDeathTest, ThreadsTheSystemRefusesLeaveTheSameBits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Parameters parameters{60, 2.0, 30.0};
  const std::size_t stack = thread_stack_size();
  // Room for no thread, then for two of the seven.
  for (std::size_t headroom : {stack / 2, 5 * stack / 2}) {
    EXPECT_EXIT(exit_with_bits_under_limit(parameters, headroom), testing::ExitedWithCode(0), "")
        << "headroom " << headroom << " bytes";
  }
}
#endif

}  // namespace
}  // namespace gcrcrit::exact
