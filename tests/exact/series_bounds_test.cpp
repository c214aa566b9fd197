// The cheap rigorous pieces of the incomplete beta integrals and normalising
// constants, each with its fall-back: Stirling's series for log Gamma, and
// the rest of the positive series bounded from its terms followed in double
// precision.

#include <arb_hypgeom.h>
#include <gtest/gtest.h>

#include <vector>

#include "exact/ball.h"
#include "exact/incomplete_beta.h"
#include "exact/log_gamma.h"

namespace gcrcrit::exact {
namespace {

// Against Arb's own log-gamma at 64 bits more: the ball holds it and keeps
// nearly the working precision, on the series and on the fall-back.
TEST(LogGamma, AgreesWithArbOnTheSeriesAndTheFallBack) {
  struct Case {
    const char* label;
    double z;
    slong prec;
  };
  const Case cases[] = {
      // Stirling's series: large arguments at the precisions of the engine.
      {"series, shape 100", 100.0, 128},
      {"series, half-integer", 1000.5, 192},
      {"series, large", 20051.5, 256},
      {"series, huge", 2147483649.0, 512},
      {"series, largest shape", 2.0e15, 1024},
      // Arb's function: small arguments, and a precision twelve terms miss.
      {"fall-back, small", 1.5, 128},
      {"fall-back, below the series", 30.0, 192},
      {"fall-back, high precision", 200.0, 1024},
  };
  for (const auto& c : cases) {
    Ball z, value, reference;
    arb_set_d(z, c.z);
    log_gamma(value, z, c.prec);
    arb_lgamma(reference, z, c.prec + 64);
    EXPECT_TRUE(arb_overlaps(value, reference)) << c.label;
    EXPECT_GE(arb_rel_accuracy_bits(value), c.prec - 8) << c.label;
  }
  // A ball of arguments: every point's value lies inside.
  Ball z, value, point, reference;
  arb_set_d(z, 5000.25);
  mag_set_d(arb_radref(z.get()), 1.0e-20);
  log_gamma(value, z, 128);
  for (double offset : {-1.0e-20, 0.0, 1.0e-20}) {
    arb_set_d(point, 5000.25);
    Ball shift;
    arb_set_d(shift, offset);
    arb_add(point, point, shift, 256);
    arb_lgamma(reference, point, 256);
    EXPECT_TRUE(arb_contains(value, reference)) << offset;
  }
}

// The series' rest is bounded from the terms followed in double precision
// where the shapes are doubles and the terms stay normal, otherwise in ball
// arithmetic: both hold the integrals, to nearly the working precision.
TEST(IncompleteBetaLadder, BoundsTheSeriesRestOnEveryPath) {
  struct Case {
    const char* label;
    double a, b, x;
  };
  const Case cases[] = {
      // From the followed terms: a long series with rising terms, and the
      // complement's series.
      {"doubles, rising terms", 12.5, 10001.0, 0.0035},
      {"doubles, complement", 3.0, 2.5, 0.93},
      // In ball arithmetic: a + b is no double, and a point whose terms leave
      // the normal range.
      {"no double, rising terms", 12.1, 10001.0, 0.0035},
      {"subnormal terms", 2.5, 3.0, 1.0e-310},
  };
  constexpr slong kPrec = 128;
  constexpr int kCount = 3;
  for (const auto& c : cases) {
    IncompleteBetaLadder ladder(Rational(c.a), Rational(c.b), kCount);
    std::vector<Ball> integrals(kCount);
    Ball x;
    arb_set_d(x, c.x);
    ASSERT_TRUE(ladder.evaluate(integrals, x, kPrec, 1.0e12)) << c.label;
    for (int k = 0; k < kCount; ++k) {
      Ball a, b, reference;
      arb_set_fmpq(a, Rational(c.a).plus(k), 2 * kPrec);
      arb_set_d(b, c.b);
      arb_hypgeom_beta_lower(reference, a, b, x, 0, 2 * kPrec);
      const Ball& integral = integrals[static_cast<std::size_t>(k)];
      EXPECT_TRUE(arb_overlaps(integral, reference)) << c.label << ", k = " << k;
      EXPECT_GE(arb_rel_accuracy_bits(integral), kPrec - 16) << c.label << ", k = " << k;
    }
  }
}

}  // namespace
}  // namespace gcrcrit::exact
