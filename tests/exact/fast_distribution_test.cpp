// The double-double evaluator: its balls hold P(x) (from the Arb evaluator at
// high precision) over the range it takes, they are narrow enough to decide
// the questions it is meant for, it falls back where it must, and the
// evaluator's answers are those of the Arb evaluation alone.

#include <gtest/gtest.h>

#include <cfenv>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine_questions.h"
#include "exact/ball.h"
#include "exact/certification.h"
#include "exact/distribution.h"
#include "exact/double_double.h"
#include "exact/double_elementary.h"
#include "exact/exact.h"
#include "exact/fast_distribution.h"
#include "exact/logit.h"
#include "exact/search_start.h"

namespace gcrcrit::exact {
namespace {

// The exact value of a double-double midpoint, and whether the ball holds
// `exact`.
bool holds(const DoubleBall& ball, const Ball& exact) {
  Ball value, low;
  arb_set_d(value, ball.mid().hi);
  arb_set_d(low, ball.mid().lo);
  arb_add(value, value, low, ARF_PREC_EXACT);
  mag_set_d(arb_radref(value.get()), ball.rad());
  return arb_contains(value, exact) != 0;
}

// Every operation of a ball holds the exact result of its midpoints (and of
// points at its radius), for operands of wide exponents and signs whose
// low parts are full: the bounds of double_double.h, checked in Arb.
TEST(DoubleBall, EachOperationHoldsTheExactResult) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-300, 300);
  const auto operand = [&](Ball& exact) {
    const double hi = std::ldexp(unit(random), exponent(random));
    const double lo = hi * 0x1p-54 * unit(random);
    const Dd sum = two_sum(hi, lo);  // a normalised pair
    const double radius = std::fabs(sum.hi) * 0x1p-90 * std::fabs(unit(random));
    // The exact point at the far end of the radius.
    Ball part;
    arb_set_d(exact, sum.hi);
    arb_set_d(part, sum.lo);
    arb_add(exact, exact, part, ARF_PREC_EXACT);
    arb_set_d(part, radius);
    arb_add(exact, exact, part, ARF_PREC_EXACT);
    return DoubleBall(sum, radius);
  };
  constexpr slong kPrec = 4096;
  for (int trial = 0; trial < 2000; ++trial) {
    Ball a_exact, b_exact, result;
    const DoubleBall a = operand(a_exact), b = operand(b_exact);
    const double d = b.hi();
    Ball d_exact;
    arb_set_d(d_exact, d);
    arb_add(result, a_exact, b_exact, kPrec);
    EXPECT_TRUE(holds(a + b, result)) << "sum " << trial;
    arb_sub(result, a_exact, b_exact, kPrec);
    EXPECT_TRUE(holds(a - b, result)) << "difference " << trial;
    arb_mul(result, a_exact, b_exact, kPrec);
    EXPECT_TRUE(holds(a * b, result)) << "product " << trial;
    arb_div(result, a_exact, b_exact, kPrec);
    EXPECT_TRUE(holds(a / b, result)) << "quotient " << trial;
    arb_add(result, a_exact, d_exact, kPrec);
    EXPECT_TRUE(holds(a + d, result)) << "sum with a double " << trial;
    arb_mul(result, a_exact, d_exact, kPrec);
    EXPECT_TRUE(holds(a * d, result)) << "product with a double " << trial;
    arb_div(result, a_exact, d_exact, kPrec);
    EXPECT_TRUE(holds(a / d, result)) << "quotient by a double " << trial;
  }
}

// A divisor whose radius reaches within an ulp of zero, with a low part
// against its high part of the same size as what the radius leaves: the
// quotient still holds the quotient at the divisor's point nearest zero.
TEST(DoubleBall, QuotientHoldsWhereTheDivisorNearlyReachesZero) {
  struct Divisor {
    double hi, lo, rad;
  };
  // hi + lo is a normalised pair (hi the even neighbour of the tie); the
  // nearest point to zero is (|hi| - rad) - |lo|, half of |hi| - rad.
  const Divisor divisors[] = {
      {1.5, -0x1p-53, 1.5 - 0x1p-52},
      {-1.5, 0x1p-53, 1.5 - 0x1p-52},
      {0x1.8p100, -0x1p47, 0x1.8p100 - 0x1p48},
      {0x1.8p-500, -0x1p-553, 0x1.8p-500 - 0x1p-552},
  };
  for (const Divisor& d : divisors) {
    const DoubleBall divisor({d.hi, d.lo}, d.rad);
    Ball nearest, part;
    arb_set_d(nearest, std::fabs(d.hi) - d.rad);
    arb_set_d(part, std::fabs(d.lo));
    arb_sub(nearest, nearest, part, ARF_PREC_EXACT);
    if (d.hi < 0.0) arb_neg(nearest, nearest);
    Ball one, quotient;
    arb_one(one);
    arb_div(quotient, one, nearest, 256);
    EXPECT_TRUE(holds(DoubleBall::exact(1.0) / divisor, quotient)) << d.hi;
  }
}

// exp, log and log-gamma hold Arb's values and keep some 88 bits, from tiny
// to huge arguments (the shapes up to 2^30 and the scales up to 2^40).
TEST(DoubleElementary, HoldsArbsValues) {
  constexpr slong kPrec = 512;
  const auto accurate = [](const DoubleBall& ball, const Ball& exact, int bits) {
    return holds(ball, exact) && ball.rad() <= std::ldexp(std::fabs(ball.hi()) + 1.0, -bits);
  };
  for (double y : {-745.5, -30.25, -1.0e-20, 0.0, 0.3466, 0.5, 1.0, 700.0, 1.0e5, -3.0e6}) {
    Ball exact, mantissa;
    arb_set_d(exact, y);
    arb_exp(exact, exact, kPrec);
    const ScaledBall e = ball_exp(DoubleBall::exact(y));
    arb_mul_2exp_si(exact, exact, -e.exponent);
    EXPECT_TRUE(accurate(e.mantissa, exact, 80)) << "exp " << y;
  }
  for (double z : {1.0e-300, 0x1p-40, 0.3, 1.0 - 0x1p-40, 1.0, 1.5, 1.0e9, 1.0e300}) {
    Ball exact;
    arb_set_d(exact, z);
    arb_log(exact, exact, kPrec);
    EXPECT_TRUE(accurate(ball_log(DoubleBall::exact(z)), exact, 88)) << "log " << z;
  }
  for (double a : {0x1p-10, 0.5, 1.0, 1.5, 2.0, 7.25, 31.5, 32.0, 1000.5, 0x1p30, 0x1p39}) {
    Ball exact;
    arb_set_d(exact, a);
    arb_lgamma(exact, exact, kPrec);
    EXPECT_TRUE(accurate(ball_log_gamma(a), exact, 88)) << "log-gamma " << a;
  }
  EXPECT_FALSE(ball_log(DoubleBall::exact(-1.0)).finite());
  EXPECT_FALSE(ball_log_gamma(0.0).finite());
  EXPECT_FALSE(ball_exp(DoubleBall::exact(0x1p41)).mantissa.finite());
}

// An exponential brought into the double range holds its value: scaled, or
// about 0 where its exponent reaches the limit (there its mantissa may
// exceed 1: e^0.3 at 2^-900), and undefined above it.
TEST(DoubleElementary, InDoubleRangeHoldsTheExponential) {
  constexpr long kLimit = 900;
  const double log_two_value = std::log(2.0);
  for (double y :
       {0.5, -623.0, -900.0 * log_two_value + 0.3, -900.0 * log_two_value - 0.3, -5000.0, -1.0e6}) {
    Ball exact;
    arb_set_d(exact, y);
    arb_exp(exact, exact, 512);
    const DoubleBall value = in_double_range(ball_exp(DoubleBall::exact(y)), kLimit);
    EXPECT_TRUE(value.finite() && holds(value, exact)) << y;
  }
  EXPECT_FALSE(
      in_double_range(ball_exp(DoubleBall::exact(900.0 * log_two_value + 0.3)), kLimit).finite());
}

// P(x) by the Arb evaluator, far narrower than any double-double ball.
void reference_probability(Ball& probability, const Parameters& p, double x) {
  LargestRootDistribution exact(p.s, p.m, p.n);
  Ball point;
  arb_set_d(point, x);
  ASSERT_TRUE(exact.evaluate(probability, point, 1024, 1.0e12));
  ASSERT_GE(arb_rel_accuracy_bits(probability), 200);
}

Parameters random_parameters(std::mt19937_64& random) {
  std::uniform_int_distribution<int> roots(1, kMaximumFastRoots), halves(-1, 50);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  return {roots(random), halves(random) / 2.0, std::round(std::pow(10.0, 4.0 * unit(random)))};
}

// P and the density from the same integrals, against Arb at 1024 bits.
TEST(FastDistribution, HoldsTheArbValuesAtRandomPoints) {
  std::mt19937_64 random(29);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int decided = 0, densities = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const Parameters p = random_parameters(random);
    // Points from the far lower tail to next to 1, in the logit.
    const double x = 1.0 / (1.0 + std::exp(12.0 - 24.0 * unit(random)));
    FastDistribution fast(p);
    Ball probability, density, reference, point;
    if (!fast.evaluate(probability, x)) continue;
    reference_probability(reference, p, x);
    EXPECT_TRUE(arb_contains(probability, reference))
        << "s=" << p.s << " m=" << p.m << " n=" << p.n << " x=" << x;
    EXPECT_GT(fast.last_work(), 0.0);
    if (arb_rel_accuracy_bits(probability) >= 24) ++decided;

    Ball with_density;
    // Far beyond the bulk the density lies below the double range: the
    // fall-back.
    if (!fast.evaluate_with_density(with_density, density, x)) continue;
    EXPECT_TRUE(arb_equal(with_density, probability));
    LargestRootDistribution exact(p.s, p.m, p.n);
    arb_set_d(point, x);
    ASSERT_TRUE(exact.evaluate_density(reference, point, 1024, 1.0e12));
    EXPECT_TRUE(arb_contains(density, reference))
        << "density s=" << p.s << " m=" << p.m << " n=" << p.n << " x=" << x;
    if (arb_rel_accuracy_bits(density) >= 8) ++densities;
  }
  // Most points give the two dozen bits a size check needs, and a density
  // good for Newton's step.
  EXPECT_GT(decided, 200);
  EXPECT_GT(densities, 150);
}

struct Boundary {
  const char* label;
  Parameters parameters;
  double x;
};

// Where the fast path cannot answer it says so (outside its domain, at the
// edge of the double range, a long series, the Pfaffian's loss past
// double-double's bits), and the evaluator's comparison is the Arb one.
TEST(FastDistribution, FallsBackToTheArbEvaluation) {
  const Boundary boundaries[] = {
      {"shape not a multiple of 2^-10", {3, 0.05, 10.0}, 0.5},
      {"more roots than the fast path takes", {11, 0.0, 10.0}, 0.9},
      {"x at the bottom of the double range", {3, 0.0, 10.0}, 1.0e-300},
      {"x within 2^-45 of 1", {3, 0.0, 10.0}, 1.0 - 0x1p-45},
      {"a series of some 10^6 terms", {2, 0.0, 1.0e6}, 0.3},
      {"the Pfaffian's loss in the far lower tail", {7, 4.5, 4.0}, 2.10564e-05},
  };
  for (const auto& boundary : boundaries) {
    const Parameters& p = boundary.parameters;
    bool answered = false;
    if (FastDistribution::accepts(p)) {
      LargestRootDistribution exact(p.s, p.m, p.n);
      FastDistribution fast(p);
      Ball probability;
      answered = fast.evaluate(probability, boundary.x) && arb_rel_accuracy_bits(probability) > 0;
    }
    EXPECT_FALSE(answered) << boundary.label;
    // A level just above the true P, which the Arb evaluation decides.
    Ball reference, level, point;
    LargestRootDistribution exact(p.s, p.m, p.n);
    arb_set_d(point, boundary.x);
    ASSERT_TRUE(exact.evaluate(reference, point, 1024, 1.0e13)) << boundary.label;
    arb_mul_2exp_si(level, reference, -40);
    arb_add(level, level, reference, 1024);
    Evaluator evaluator(p);
    Limits arb_only;
    arb_only.double_double = false;
    Evaluator reference_evaluator(p, arb_only);
    EXPECT_EQ(evaluator.compare(point, level), reference_evaluator.compare(point, level))
        << boundary.label;
  }
}

// Under a directed rounding mode the error-free transformations are not
// exact: the evaluator declines rather than give balls it cannot prove.
TEST(FastDistribution, DeclinesUnderADirectedRoundingMode) {
  FastDistribution fast(Parameters{3, 2.5, 40.0});
  Ball probability, density;
  ASSERT_TRUE(fast.evaluate(probability, 0.1));
  for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    const bool evaluated = fast.evaluate(probability, 0.1);
    const bool with_density = fast.evaluate_with_density(probability, density, 0.1);
    std::fesetround(FE_TONEAREST);
    EXPECT_FALSE(evaluated) << mode;
    EXPECT_FALSE(with_density) << mode;
  }
}

#if defined(__SSE2__)
// Flushing subnormals to zero (MXCSR's FTZ and DAZ bits, as some libraries of
// a calling program set them) voids the radii's bound below the normal range:
// the evaluator declines as under a directed rounding mode.
TEST(FastDistribution, DeclinesWhenSubnormalsAreFlushed) {
  FastDistribution fast(Parameters{3, 2.5, 40.0});
  Ball probability, density;
  ASSERT_TRUE(fast.evaluate(probability, 0.1));
  constexpr unsigned kFlushToZero = 0x8000;
  constexpr unsigned kDenormalsAreZero = 0x0040;
  const unsigned saved = _mm_getcsr();
  for (const unsigned bits : {kFlushToZero, kDenormalsAreZero, kFlushToZero | kDenormalsAreZero}) {
    _mm_setcsr(saved | bits);
    const bool evaluated = fast.evaluate(probability, 0.1);
    const bool with_density = fast.evaluate_with_density(probability, density, 0.1);
    _mm_setcsr(saved);
    EXPECT_FALSE(evaluated) << bits;
    EXPECT_FALSE(with_density) << bits;
  }
}
#endif

// A decimal reference value as a ball: its 40 digits leave it within
// 2^-125 of the exact value, far inside any double-double ball.
void set_reference(Ball& value, const std::string& decimal) {
  arb_set_str(value, decimal.c_str(), 256);
  mag_t error;
  mag_init(error);
  arb_get_mag(error, value);
  mag_mul_2exp_si(error, error, -125);
  arb_add_error_mag(value, error);
  mag_clear(error);
}

// The balls of P and of its density hold mpmath's values, computed apart from
// the engine (reference/make_fast_path_reference.py), at the ends of the
// evaluator's range, at the doubles next to 1/2 where it changes basis and
// for shapes from next to -1 up to 2^29.
TEST(FastDistribution, HoldsMpmathValuesAtTheEdgesOfItsRange) {
  std::ifstream file(GCRCRIT_FAST_PATH_REFERENCE_FILE);
  ASSERT_TRUE(file.is_open());
  int points = 0, evaluated = 0;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    Parameters p{};
    std::string x_text, p_text, density_text;
    ASSERT_TRUE(fields >> p.s >> p.m >> p.n >> x_text >> p_text >> density_text) << line;
    const double x = std::strtod(x_text.c_str(), nullptr);
    ++points;
    Ball expected, expected_density, probability, density;
    set_reference(expected, p_text);
    set_reference(expected_density, density_text);
    FastDistribution fast(p);
    if (fast.evaluate(probability, x)) {
      ++evaluated;
      EXPECT_TRUE(arb_contains(probability, expected)) << line;
    }
    if (fast.evaluate_with_density(probability, density, x)) {
      EXPECT_TRUE(arb_contains(probability, expected)) << line;
      EXPECT_TRUE(arb_contains(density, expected_density)) << line;
    }
  }
  EXPECT_EQ(points, 96);
  // The points were chosen where the evaluator answers.
  EXPECT_GE(evaluated, 90);
}

// The answers of the evaluator with the fast path are those of the Arb
// evaluation alone, at points and levels on both sides and next to the
// level (where the fast ball straddles it and the Arb evaluation decides);
// in the fast-only mode the undecided ones stay undecided.
TEST(FastDistribution, GivesTheAnswersOfTheArbEvaluation) {
  std::mt19937_64 random(31);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int fast_decided = 0, fast_undecided = 0;
  for (int trial = 0; trial < 150; ++trial) {
    const Parameters p = random_parameters(random);
    const double alpha = unit(random) < 0.5 ? 0.05 : 0.01;
    const auto critical = critical_value(p, alpha);
    ASSERT_TRUE(critical) << trial;
    Ball level;
    set_level(level, alpha);
    // A decimal point off the critical value by up to 10^-2 (or exactly at
    // the double nearest the root).
    const double offset = trial % 5 == 0 ? 0.0 : (unit(random) - 0.5) * 0.02;
    Ball point;
    if (offset == 0.0) {
      arb_set_d(point, *critical);
    } else {
      set_decimal(point, std::llround((*critical + offset) * 1.0e7), 7);
    }
    Limits arb_only;
    arb_only.double_double = false;
    Evaluator fast(p), reference(p, arb_only), fast_only(p);
    fast.resolve_level(alpha);
    reference.resolve_level(alpha);
    fast_only.resolve_level(alpha);
    ASSERT_TRUE(fast_only.set_fast_only(true));
    const Comparison expected = reference.compare(point, level);
    EXPECT_EQ(fast.compare(point, level), expected) << trial;
    const Comparison alone = fast_only.compare(point, level);
    if (alone == Comparison::kUndecided) {
      ++fast_undecided;
    } else {
      EXPECT_EQ(alone, expected) << trial;
      ++fast_decided;
    }
  }
  EXPECT_GT(fast_decided, 100);
  EXPECT_GT(fast_undecided, 0);  // at least the points at the root
}

// Critical values, quantiles with their enclosures and five-decimal values
// are the same bits with the fast path as with the Arb evaluation alone, on
// mixed requests (the searches take other paths, the proofs the same cells).
TEST(FastDistribution, LeavesTheSearchesResultsUnchanged) {
  std::mt19937_64 random(37);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Limits arb_only;
  arb_only.double_double = false;
  for (int trial = 0; trial < 60; ++trial) {
    const Parameters p = random_parameters(random);
    const double probability = trial % 3 == 0 ? 0.3 : (trial % 3 == 1 ? 0.05 : 0.01);
    const Tail tail = trial % 3 == 0 ? Tail::kLower : Tail::kUpper;
    const double logit =
        tail == Tail::kLower ? logit_of(probability) : critical_level_logit(probability);
    const auto start = search_start(p, logit);
    const auto fast = quantile_from(p, probability, tail, start);
    const auto reference = quantile_from(p, probability, tail, start, arb_only);
    ASSERT_EQ(fast.has_value(), reference.has_value()) << trial;
    if (fast) {
      EXPECT_EQ(fast->value, reference->value) << trial;
      EXPECT_EQ(fast->lower, reference->lower) << trial;
      EXPECT_EQ(fast->upper, reference->upper) << trial;
    }
    if (tail == Tail::kUpper) {
      EXPECT_EQ(rounded_critical_value_from(p, probability, 5, start),
                rounded_critical_value_from(p, probability, 5, start, arb_only))
          << trial;
    }
  }
}

// The fast path's work is charged: a budget it overruns declines.
// A series that leaves the double range is charged for the terms it took:
// at x = 1/2 with n = 2^20 its sum passes 2^900 after 63 terms, with
// n = 2^29 (terms growing faster) after 38.
TEST(FastDistribution, ChargesTheTermsOfASeriesThatOverflows) {
  const auto declined_work = [](double n) {
    FastDistribution fast(Parameters{1, 0.0, n});
    Ball probability;
    EXPECT_FALSE(fast.evaluate(probability, 0.5)) << n;
    return fast.last_work();
  };
  EXPECT_GT(declined_work(0x1p20), declined_work(0x1p29));
}

TEST(FastDistribution, ChargesItsWork) {
  Limits tiny;
  tiny.work_budget = 100.0;
  Evaluator evaluator({3, 1.0, 10.0}, tiny);
  Ball point, level;
  arb_set_d(point, 0.5);
  set_level(level, 0.05);
  EXPECT_EQ(evaluator.compare(point, level), Comparison::kUndecided);
  EXPECT_TRUE(evaluator.exhausted());
}

}  // namespace
}  // namespace gcrcrit::exact
