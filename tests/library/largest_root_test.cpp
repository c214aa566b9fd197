// The public distribution object: closed forms, the ends of the support, and
// the error channel.

#include "gcrcrit/largest_root.h"

#include <arb_hypgeom.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "exact/ball.h"
#include "exact/exact.h"

namespace gcrcrit {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The enclosure holds the exact value and is narrower than 1e-15 relative.
void expect_certified(const Certified& result, double exact) {
  ASSERT_TRUE(result.certified()) << describe(result.status);
  EXPECT_LE(result.lower, exact);
  EXPECT_GE(result.upper, exact);
  EXPECT_LE(result.upper - result.lower, 1e-15 * std::fabs(exact));
  EXPECT_LE(result.lower, result.value);
  EXPECT_LE(result.value, result.upper);
}

// s = 2, m = 0, n = 1: P(x) = 5x^3 - 5x^4 + x^5, P'(x) = 15x^2 - 20x^3 + 5x^4.
// At dyadic points both are exact in doubles.
TEST(LargestRoot, TwoRootsMatchThePolynomial) {
  const LargestRoot root(2, 0.0, 1.0);
  for (double x : {0.125, 0.25, 0.5, 0.75, 0.875, 0.9990234375}) {
    const double cdf = x * x * x * (5.0 + x * (-5.0 + x));
    const double pdf = x * x * (15.0 + x * (-20.0 + 5.0 * x));
    // 1 - P = (1-x)^2 (1 + 2x + 3x^2 - x^3) (exact at these points).
    const double sf = (1.0 - x) * (1.0 - x) * (1.0 + x * (2.0 + x * (3.0 - x)));
    expect_certified(root.certified(Quantity::kCdf, x), cdf);
    expect_certified(root.certified(Quantity::kSf, x), sf);
    expect_certified(root.certified(Quantity::kPdf, x), pdf);
  }
}

// One root: P(x) = I_x(m + 1, n + 1), the regularized incomplete beta, here
// from Arb's own function at 256 bits.
TEST(LargestRoot, OneRootIsTheRegularizedIncompleteBeta) {
  struct Case {
    double m, n, x;
  };
  const Case cases[] = {{-0.5, -0.5, 0.3}, {-0.5, 0.0, 0.999}, {0.0, 0.5, 0.01},
                        {2.25, 3.7, 0.4},  {0.5, 1e6, 2e-6},   {12.0, -0.5, 0.95}};
  constexpr slong kPrecision = 256;
  for (const auto& c : cases) {
    exact::Ball a, b, x, cdf, sf;
    arb_set_d(a, c.m + 1.0);
    arb_set_d(b, c.n + 1.0);
    arb_set_d(x, c.x);
    arb_hypgeom_beta_lower(cdf, a, b, x, 1, kPrecision);
    arb_sub_si(sf, cdf, 1, kPrecision);
    arb_neg(sf, sf);
    const LargestRoot root(1, c.m, c.n);
    SCOPED_TRACE("m " + std::to_string(c.m) + " n " + std::to_string(c.n));
    expect_certified(root.certified(Quantity::kCdf, c.x),
                     arf_get_d(arb_midref(cdf.get()), ARF_RND_NEAR));
    expect_certified(root.certified(Quantity::kSf, c.x),
                     arf_get_d(arb_midref(sf.get()), ARF_RND_NEAR));
  }
}

// The density against the central difference quotient of certified values of
// P, extrapolated (Richardson) so that its error is of order h^4, below 1e-13
// relative here: a wrong sign, basis or border would be off by far more.
TEST(LargestRoot, DensityIsTheDerivativeOfTheDistribution) {
  struct Case {
    int s;
    double m, n, x;
  };
  const Case cases[] = {{3, -0.5, 0.5, 0.3}, {3, -0.5, 0.5, 0.8},  {4, 1.5, 10.0, 0.2},
                        {4, 1.5, 10.0, 0.6}, {7, 0.0, 20.5, 0.45}, {7, 0.0, 20.5, 0.55},
                        {12, 2.25, 3.7, 0.9}};
  constexpr double kStep = 0x1p-14;
  constexpr slong kPrecision = 128;
  for (const auto& c : cases) {
    const exact::Parameters parameters{c.s, c.m, c.n};
    // D(h) = (P(x + h) - P(x - h)) / 2h, exact apart from the enclosures.
    const auto quotient = [&](exact::Ball& result, double h) {
      exact::Ball above, below;
      ASSERT_TRUE(exact::enclose_probability(above, parameters, c.x + h, exact::Tail::kLower));
      ASSERT_TRUE(exact::enclose_probability(below, parameters, c.x - h, exact::Tail::kLower));
      exact::Ball width;
      arb_set_d(width, 2.0 * h);
      arb_sub(result, above, below, kPrecision);
      arb_div(result, result, width, kPrecision);
    };
    exact::Ball coarse, fine, extrapolated;
    quotient(coarse, kStep);
    quotient(fine, kStep / 2.0);
    arb_mul_si(extrapolated, fine, 4, kPrecision);
    arb_sub(extrapolated, extrapolated, coarse, kPrecision);
    arb_div_si(extrapolated, extrapolated, 3, kPrecision);
    const double expected = arf_get_d(arb_midref(extrapolated.get()), ARF_RND_NEAR);
    const LargestRoot root(c.s, c.m, c.n);
    EXPECT_NEAR(root.pdf(c.x), expected, 1e-12 * expected)
        << "s " << c.s << " m " << c.m << " n " << c.n << " x " << c.x;
  }
}

// The enclosure of a quantile brackets its level: P is proven below the level
// at one end and above it at the other, however close the level lies to 0 or
// to 1.  side_of_level is the sign of P(x) - level (0 when not told apart),
// level = tail for the lower tail and 1 - tail for the upper, found from P or
// 1 - P against the tail, where the tail is exact and 60 bits resolve it.
int side_of_level(const exact::Parameters& parameters, double x, double tail, exact::Tail which) {
  exact::Ball value, level;
  EXPECT_TRUE(exact::enclose_probability(value, parameters, x, which));
  arb_set_d(level, tail);
  const int side = arb_lt(value, level) ? -1 : arb_gt(value, level) ? 1 : 0;
  return which == exact::Tail::kUpper ? -side : side;
}

TEST(LargestRoot, QuantileEnclosuresBracketTheirLevels) {
  for (const exact::Parameters& parameters :
       {exact::Parameters{3, -0.5, 16.0}, exact::Parameters{12, 2.25, 60.5},
        exact::Parameters{2, 0.0, 200.7}}) {
    const LargestRoot root(parameters.s, parameters.m, parameters.n);
    for (double p : {1e-300, 1e-30, 0.05, 0.5, 0.95, 1.0 - 0x1p-40}) {
      const auto quantile = root.certified(Quantity::kQuantile, p);
      ASSERT_TRUE(quantile.certified()) << p;
      const auto which = p < 0.5 ? exact::Tail::kLower : exact::Tail::kUpper;
      const double tail = p < 0.5 ? p : 1.0 - p;
      EXPECT_EQ(side_of_level(parameters, quantile.lower, tail, which), -1) << p;
      EXPECT_EQ(side_of_level(parameters, quantile.upper, tail, which), 1) << p;
    }
    for (double alpha : {1e-300, 1e-10, 0.05, 0.5}) {
      const auto critical = root.certified(Quantity::kUpperQuantile, alpha);
      ASSERT_TRUE(critical.certified()) << alpha;
      EXPECT_EQ(side_of_level(parameters, critical.lower, alpha, exact::Tail::kUpper), -1) << alpha;
      EXPECT_EQ(side_of_level(parameters, critical.upper, alpha, exact::Tail::kUpper), 1) << alpha;
    }
  }
}

// One root with m = -1/2 (P(x) = I_x(1/2, 4), like the square root of x near
// 0): quantiles among the subnormals and below the least double, which rounds
// them to 0.  Each is the double nearest the true quantile: I_x, from Arb's
// own function, lies below p at the midpoint under it and above p at the one
// over it (exact balls; below 0, P is 0).
TEST(LargestRoot, QuantilesReachTheSubnormalsAndZero) {
  struct Case {
    double p, quantile;
  };
  const Case cases[] = {{1e-160, 2.09e-321}, {1e-161, 2e-323}, {1e-200, 0.0}, {1e-300, 0.0}};
  constexpr slong kPrecision = 256;
  const LargestRoot root(1, -0.5, 3.0);
  // I_x(1/2, 4) at the midpoint of the double quantile and its neighbour.
  const auto cdf_between = [&](exact::Ball& cdf, double quantile, double neighbour) {
    exact::Ball a, b, x, other;
    arb_set_d(a, 0.5);
    arb_set_d(b, 4.0);
    arb_set_d(x, quantile);
    arb_set_d(other, neighbour);
    arb_add(x, x, other, ARF_PREC_EXACT);
    arb_mul_2exp_si(x, x, -1);
    arb_hypgeom_beta_lower(cdf, a, b, x, 1, kPrecision);
  };
  for (const auto& c : cases) {
    const auto result = root.certified(Quantity::kQuantile, c.p);
    ASSERT_TRUE(result.certified()) << c.p << ": " << describe(result.status);
    EXPECT_EQ(result.value, c.quantile) << c.p;
    EXPECT_EQ(result.lower, c.quantile > 0.0 ? std::nextafter(c.quantile, 0.0) : 0.0) << c.p;
    EXPECT_EQ(result.upper, std::nextafter(c.quantile, 1.0)) << c.p;
    exact::Ball level, cdf;
    arb_set_d(level, c.p);
    cdf_between(cdf, c.quantile, result.upper);
    EXPECT_TRUE(arb_gt(cdf, level)) << c.p;
    if (c.quantile > 0.0) {
      cdf_between(cdf, c.quantile, result.lower);
      EXPECT_TRUE(arb_lt(cdf, level)) << c.p;
    }
  }
}

// The sign of log T(x) - log_level for the tail T (P or 1 - P) at x, turned
// as side_of_level turns it (-1 where P lies below the level), from the
// engine's enclosure of the tail; next to 0 the logarithm comes from the
// other tail as log1p(-other), which keeps its digits there.
int side_of_log_level(const exact::Parameters& parameters, double x, double log_level,
                      exact::Tail which) {
  constexpr slong kPrecision = 128;
  const bool near_zero = log_level > -0.5;
  const auto other = which == exact::Tail::kUpper ? exact::Tail::kLower : exact::Tail::kUpper;
  exact::Ball value, level;
  EXPECT_TRUE(exact::enclose_probability(value, parameters, x, near_zero ? other : which));
  if (near_zero) {
    arb_neg(value, value);
    arb_log1p(value, value, kPrecision);
  } else {
    arb_log(value, value, kPrecision);
  }
  arb_set_d(level, log_level);
  const int side = arb_lt(value, level) ? -1 : arb_gt(value, level) ? 1 : 0;
  return which == exact::Tail::kUpper ? -side : side;
}

// The quantile of the logarithm of a tail at x gives back x, with the
// logarithm's level proven between the ends of its enclosure: far below the
// double range in both tails (down to 1e-9000), where 1 - P underflows next
// to 1 (the upper tail of 1e-398 at 0.9999 of s = 3, m = 1, n = 100), and
// next to 0, where the logarithm stands for a probability next to 1.  The
// logarithm is rounded to a double, so x comes back to within what that
// rounding moves it: where the tail T behaves like d^k (d = x, or 1 - x next
// to 1), log T = k log d, and a relative error e of log T moves d by some
// e |log d| d, besides the ulp of the answer.
TEST(LargestRoot, QuantilesOfLogProbabilitiesInvertTheLogTails) {
  struct Case {
    exact::Parameters parameters;
    double x;
    exact::Tail tail;
  };
  const auto kLower = exact::Tail::kLower;
  const auto kUpper = exact::Tail::kUpper;
  const Case cases[] = {
      // far in the tails: logarithms of -20810, -20701, -3924, -1345 and -916
      {{3, 1.0, 600.0}, 1.0 - 0x1p-50, kUpper},
      {{3, 8.0, 5.0}, 1e-300, kLower},
      {{10, 0.5, 200.0}, 1e-30, kLower},
      {{10, 0.5, 200.0}, 0.999, kUpper},
      {{3, 1.0, 100.0}, 0.9999, kUpper},
      // in the bulk
      {{3, -0.5, 16.0}, 0.3, kLower},
      {{3, -0.5, 16.0}, 0.3, kUpper},
      // logarithms next to 0: of P = 1 - 8e-96 and of 1 - P = 1 - 6e-13
      {{3, 1.0, 100.0}, 0.9, kLower},
      {{3, 1.0, 100.0}, 1e-3, kUpper},
  };
  constexpr double kEpsilon = 0x1p-52;
  for (const auto& c : cases) {
    const auto& [s, m, n] = c.parameters;
    const LargestRoot root(s, m, n);
    const bool upper = c.tail == kUpper;
    const double log_level = upper ? root.log_sf(c.x) : root.log_cdf(c.x);
    const auto quantile =
        root.certified(upper ? Quantity::kUpperQuantileOfLog : Quantity::kQuantileOfLog, log_level);
    const std::string label = "s " + std::to_string(s) + " x " + std::to_string(c.x) +
                              " log level " + std::to_string(log_level);
    ASSERT_TRUE(quantile.certified()) << label << ": " << describe(quantile.status);
    const double d = std::fmin(c.x, 1.0 - c.x);
    const double ulp = std::nextafter(c.x, 1.0) - c.x;
    EXPECT_NEAR(quantile.value, c.x, 2.0 * kEpsilon * d * std::fmax(1.0, -std::log(d)) + 2.0 * ulp)
        << label;
    EXPECT_EQ(side_of_log_level(c.parameters, quantile.lower, log_level, c.tail), -1) << label;
    EXPECT_EQ(side_of_log_level(c.parameters, quantile.upper, log_level, c.tail), 1) << label;
    EXPECT_EQ(upper ? root.upper_quantile_of_log(log_level) : root.quantile_of_log(log_level),
              quantile.value)
        << label;
  }
}

// A logarithm next to 0 is the level of the other tail at its complement:
// log P = -1e-30 is the critical value of 1e-30 (the two levels differ by
// some 5e-61, far below what moves the double), and the least subnormal
// logarithm reaches a tail of 5e-324.
TEST(LargestRoot, LogarithmsNextToZeroAreTheOtherTail) {
  const LargestRoot root(3, 1.0, 100.0);
  constexpr double kLeast = 0x1p-1074;
  EXPECT_EQ(root.quantile_of_log(-1e-30), root.upper_quantile(1e-30));
  EXPECT_EQ(root.upper_quantile_of_log(-1e-300), root.quantile(1e-300));
  EXPECT_EQ(root.quantile_of_log(-kLeast), root.upper_quantile(kLeast));
  EXPECT_EQ(root.upper_quantile_of_log(-kLeast), root.quantile(kLeast));
}

TEST(LargestRoot, OutsideTheSupportNeedsNoComputation) {
  const LargestRoot root(3, 0.5, 2.0);
  EXPECT_EQ(root.cdf(-1.0), 0.0);
  EXPECT_EQ(root.cdf(1.0), 1.0);
  EXPECT_EQ(root.sf(0.0), 1.0);
  EXPECT_EQ(root.sf(kInfinity), 0.0);
  EXPECT_EQ(root.log_sf(1.5), -kInfinity);
  EXPECT_EQ(root.log_cdf(0.0), -kInfinity);
  EXPECT_EQ(root.pdf(2.0), 0.0);
  EXPECT_EQ(root.log_pdf(-2.0), -kInfinity);
  EXPECT_EQ(root.quantile(0.0), 0.0);
  EXPECT_EQ(root.quantile(1.0), 1.0);
  EXPECT_EQ(root.upper_quantile(0.0), 1.0);
  EXPECT_EQ(root.upper_quantile(1.0), 0.0);
  EXPECT_EQ(root.certified_digits(Quantity::kUpperQuantile, "0", 6).value, 1.0);
  EXPECT_EQ(root.certified_digits(Quantity::kQuantile, "1.000", 6).value, 1.0);
  EXPECT_EQ(root.quantile_of_log(-kInfinity), 0.0);
  EXPECT_EQ(root.quantile_of_log(-0.0), 1.0);
  EXPECT_EQ(root.quantile_of_log(0.0), 1.0);
  EXPECT_EQ(root.upper_quantile_of_log(-kInfinity), 1.0);
  EXPECT_EQ(root.upper_quantile_of_log(-0.0), 0.0);
}

// Every kind of bad input throws InvalidArgument whose message names the
// parameter; the certified form throws the same.
TEST(LargestRoot, BadInputIsReportedAsInvalidArgument) {
  const LargestRoot root(2, 0.0, 1.0);
  struct Case {
    const char* named;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"s", [] { LargestRoot(0, 0.0, 1.0); }},
      {"m", [] { LargestRoot(2, -1.0, 1.0); }},
      {"m", [] { LargestRoot(2, kNaN, 1.0); }},
      {"n", [] { LargestRoot(2, 0.0, -1.5); }},
      {"n", [] { LargestRoot(2, 0.0, kInfinity); }},
      {"p", [] { LargestRoot::from_design(0, 2, 10); }},
      {"q", [] { LargestRoot::from_design(2, 0, 10); }},
      {"e", [] { LargestRoot::from_design(3, 2, 2); }},
      {"observations", [] { LargestRoot::from_cca(2, 3, 5); }},
      {"observations",
       [] { LargestRoot::from_cca(2, 3, std::numeric_limits<std::int64_t>::min()); }},
      {"x", [&] { root.cdf(kNaN); }},
      {"x", [&] { root.certified(Quantity::kLogPdf, kNaN); }},
      {"p", [&] { root.quantile(1.5); }},
      {"p", [&] { root.quantile(kNaN); }},
      {"alpha", [&] { root.upper_quantile(-0.1); }},
      {"alpha", [&] { root.certified(Quantity::kUpperQuantile, 2.0); }},
      {"log_p", [&] { root.quantile_of_log(1e-300); }},
      {"log_p", [&] { root.quantile_of_log(kNaN); }},
      {"log_p", [&] { root.certified(Quantity::kQuantileOfLog, kInfinity); }},
      {"log_alpha", [&] { root.upper_quantile_of_log(0.5); }},
      {"log_alpha", [&] { root.certified(Quantity::kUpperQuantileOfLog, kNaN); }},
      {"lambda", [] { theta_from_lambda(-1.0); }},
      {"lambda", [] { theta_from_lambda(kNaN); }},
      {"theta", [] { lambda_from_theta(1.0); }},
      {"theta", [] { lambda_from_theta(-0.5); }},
      {"x", [&] { root.certified_decimal(Quantity::kCdf, "0,5"); }},
      {"x", [&] { root.certified_decimal(Quantity::kCdf, "1e"); }},
      {"x", [&] { root.certified_decimal(Quantity::kSf, "1e-400"); }},
      {"x", [&] { root.certified_decimal(Quantity::kUpperQuantile, "0.05"); }},
      {"lambda", [&] { root.certified_decimal(Quantity::kSf, "-2", Argument::kLambda); }},
      {"digits", [&] { root.certified_digits(Quantity::kUpperQuantile, "0.05", 16); }},
      {"digits", [&] { root.certified_digits(Quantity::kUpperQuantile, "0.05", 0); }},
      {"alpha", [&] { root.certified_digits(Quantity::kUpperQuantile, "1.5", 6); }},
      {"p", [&] { root.certified_digits(Quantity::kQuantile, "-0.5", 6); }},
      {"p", [&] { root.certified_digits(Quantity::kCdf, "0.5", 6); }},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no exception for bad " << c.named;
    } catch (const InvalidArgument& error) {
      EXPECT_EQ(std::string(error.what()).rfind(std::string(c.named) + " must", 0), 0u)
          << error.what();
    }
  }
}

// A decimal argument is taken as written, not as the double nearest it:
// against Arb's incomplete beta (one root) at the decimal itself, the
// enclosure holds the value, and where P moves by more than its width from
// one double to the next (the first case), it excludes the values at both
// doubles around the decimal.  lambda gives 1 - theta = 1 / (1 + lambda)
// exactly, also next to 1, where theta itself lies within an ulp of 1.
TEST(LargestRoot, DecimalArgumentsAreTakenAsWritten) {
  struct Case {
    double m, n;
    const char* text;
    Argument form;
    Quantity quantity;
  };
  const Case cases[] = {{30.0, 13.95, "0.08204953", Argument::kTheta, Quantity::kCdf},
                        {-0.5, 2.5, "0.7000000000000001", Argument::kTheta, Quantity::kSf},
                        {0.5, 2.0, "4.5036e+15", Argument::kLambda, Quantity::kSf},
                        {3.0, 40.0, "0.1", Argument::kLambda, Quantity::kCdf}};
  constexpr slong kPrecision = 512;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // cdf I_x(m + 1, n + 1), sf I_(1 - x)(n + 1, m + 1), x and 1 - x formed
    // from the text.
    exact::Ball a, b, x, complement, value;
    arb_set_d(a, c.m + 1.0);
    arb_set_d(b, c.n + 1.0);
    arb_set_str(x, c.text, kPrecision);
    if (c.form == Argument::kLambda) {
      arb_add_ui(complement, x, 1, kPrecision);
      arb_inv(complement, complement, kPrecision);
    } else {
      arb_sub_ui(complement, x, 1, kPrecision);
      arb_neg(complement, complement);
    }
    arb_sub_ui(x, complement, 1, kPrecision);
    arb_neg(x, x);
    if (c.quantity == Quantity::kCdf) {
      arb_hypgeom_beta_lower(value, a, b, x, 1, kPrecision);
    } else {
      arb_hypgeom_beta_lower(value, b, a, complement, 1, kPrecision);
    }
    const double exact = arf_get_d(arb_midref(value.get()), ARF_RND_NEAR);
    const LargestRoot root(1, c.m, c.n);
    const Certified at_decimal = root.certified_decimal(c.quantity, c.text, c.form);
    expect_certified(at_decimal, exact);
    if (&c == &cases[0]) {
      const double nearest = std::stod(c.text);
      EXPECT_LT(at_decimal.upper, root.certified(c.quantity, std::nextafter(nearest, 1.0)).lower);
      EXPECT_GT(at_decimal.lower, root.certified(c.quantity, std::nextafter(nearest, 0.0)).upper);
    }
  }
  // A decimal that is a double gives that double's enclosure, to the bit;
  // the ends of the support are exact.
  const LargestRoot root(3, 0.5, 2.0);
  const Certified half = root.certified(Quantity::kCdf, 0.5);
  const Certified written = root.certified_decimal(Quantity::kCdf, "+5e-1");
  EXPECT_EQ(written.lower, half.lower);
  EXPECT_EQ(written.upper, half.upper);
  EXPECT_EQ(root.certified_decimal(Quantity::kCdf, "-0").upper, 0.0);
  EXPECT_EQ(root.certified_decimal(Quantity::kSf, "1.0").upper, 0.0);
  EXPECT_EQ(root.certified_decimal(Quantity::kLogCdf, "0", Argument::kLambda).value, -kInfinity);
}

TEST(LargestRoot, DesignsGiveTheirParameters) {
  struct Case {
    LargestRoot root;
    int s;
    double m, n;
  };
  const Case cases[] = {
      {LargestRoot::from_design(3, 3, 36), 3, -0.5, 16.0},
      {LargestRoot::from_design(5, 2, 20), 2, 1.0, 7.0},
      {LargestRoot::from_design(2, 5, 10), 2, 1.0, 3.5},
      {LargestRoot::from_design(4, 1, 4), 1, 1.0, -0.5},
      // Canonical correlation of 2 and 3 variables on 50 observations: e = 46.
      {LargestRoot::from_cca(2, 3, 50), 2, 0.0, 21.5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.root.s(), c.s);
    EXPECT_EQ(c.root.m(), c.m);
    EXPECT_EQ(c.root.n(), c.n);
  }
}

TEST(LargestRoot, ThetaAndLambdaConvert) {
  EXPECT_EQ(theta_from_lambda(0.0), 0.0);
  EXPECT_EQ(theta_from_lambda(1.0), 0.5);
  EXPECT_EQ(theta_from_lambda(3.0), 0.75);
  EXPECT_EQ(lambda_from_theta(0.75), 3.0);
  // Back within the rounding of theta, which d lambda / d theta = (1 + lambda)^2
  // magnifies.
  for (double lambda : {1e-300, 0.1, 0.5033, 7.25, 1e10}) {
    EXPECT_NEAR(lambda_from_theta(theta_from_lambda(lambda)), lambda,
                0x1p-51 * lambda * (1.0 + lambda));
  }
}

TEST(LargestRoot, ParametersBeyondTheEngineAreDeclined) {
  const LargestRoot root(151, 0.0, 1.0);
  const auto result = root.certified(Quantity::kCdf, 0.5);
  EXPECT_EQ(result.status, Status::kBeyondDomain);
  EXPECT_TRUE(std::isnan(result.value) && std::isnan(result.lower) && std::isnan(result.upper));
  EXPECT_THROW(root.sf(0.5), Declined);
  EXPECT_THROW(LargestRoot(2, 2e15, 1.0).quantile(0.5), Declined);
}

// A p-value some 1e-150000 below any double cannot be narrowed within the
// precision the engine allows: declined, even as a logarithm.
TEST(LargestRoot, ValuesBeyondThePrecisionCapAreDeclined) {
  const LargestRoot root(1, 0.0, 1e6);
  EXPECT_EQ(root.certified(Quantity::kLogSf, 0.5).status, Status::kBudgetSpent);
  try {
    root.sf(0.5);
    ADD_FAILURE() << "not declined";
  } catch (const Declined& declined) {
    EXPECT_EQ(declined.status(), Status::kBudgetSpent);
    EXPECT_STREQ(declined.what(), describe(Status::kBudgetSpent));
  }
}

// Enclosures of probabilities stay within [0, 1], and those of their logarithms
// at or below 0, even where the value lies closer to an end than the ball's
// radius: P next to 1 in the far upper tail, and log P there when 1 - P lies
// beyond the engine's reach (s = 2, n = 1000 at 1 - 1e-12, where 1 - P is far
// below 1e-9800), so that log P comes from the ball of P itself, which
// straddles 1.
TEST(LargestRoot, ProbabilityEnclosuresStayInTheirRange) {
  struct Case {
    LargestRoot root;
    Quantity quantity;
    double x;
  };
  std::vector<Case> cases;
  for (double x : {1e-12, 0.5, 1.0 - 1e-12}) {
    for (Quantity quantity : {Quantity::kCdf, Quantity::kSf, Quantity::kLogCdf, Quantity::kLogSf}) {
      cases.push_back({LargestRoot(3, 1.0, 10.0), quantity, x});
    }
  }
  for (Quantity quantity : {Quantity::kCdf, Quantity::kLogCdf}) {
    cases.push_back({LargestRoot(2, 0.0, 1000.0), quantity, 1.0 - 1e-12});
  }
  for (const auto& c : cases) {
    const auto result = c.root.certified(c.quantity, c.x);
    const bool logarithm = c.quantity == Quantity::kLogCdf || c.quantity == Quantity::kLogSf;
    SCOPED_TRACE(::testing::Message() << "s=" << c.root.s() << " n=" << c.root.n() << " x=" << c.x
                                      << (logarithm ? " log" : ""));
    ASSERT_TRUE(result.certified());
    if (!logarithm) {
      EXPECT_LE(0.0, result.lower);
    }
    EXPECT_LE(result.upper, logarithm ? 0.0 : 1.0);
    EXPECT_TRUE(result.lower <= result.value && result.value <= result.upper);
  }
}

}  // namespace
}  // namespace gcrcrit
