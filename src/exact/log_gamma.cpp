#include "exact/log_gamma.h"

#include <cmath>

#include "exact/precision.h"

namespace gcrcrit::exact {
namespace {

// B_2k / (2k (2k - 1)) for k = 1 .. 12, numerator and denominator.
struct Coefficient {
  slong numerator;
  slong denominator;
};
constexpr Coefficient kStirlingCoefficients[] = {
    {1, 12},          {-1, 360},     {1, 1260},       {-1, 1680},      {1, 1188},
    {-691, 360360},   {1, 156},      {-3617, 122400}, {43867, 244188}, {-174611, 125400},
    {77683, 5796},    {-236364091, 1506960},
};
constexpr int kMaximumTerms = 12;
// Bits of the remainder bound below 2^-prec.
constexpr double kRemainderGuardBits = 4.0;

// The least K with the remainder bound |c_K| / z^(2K-1) below 2^-(prec + guard)
// for z at least `lower`, or 0 when twelve terms do not reach it.  Only the
// choice of K rests on this double estimate; the bound itself is formed in
// ball arithmetic.
int terms_for(double lower, slong prec) {
  if (!(lower > 1.0) || !std::isfinite(lower)) return 0;
  const double log2_z = std::log2(lower);
  const double target = -(static_cast<double>(prec) + kRemainderGuardBits);
  for (int k = 1; k <= kMaximumTerms; ++k) {
    const Coefficient& c = kStirlingCoefficients[k - 1];
    const double log2_c = std::log2(std::fabs(static_cast<double>(c.numerator)) /
                                    static_cast<double>(c.denominator));
    if (log2_c - (2.0 * k - 1.0) * log2_z < target) return k;
  }
  return 0;
}

// c_k w: the coefficient k (from 1) times the ball w.
void times_coefficient(Ball& result, const Ball& w, int k, slong prec) {
  const Coefficient& c = kStirlingCoefficients[k - 1];
  arb_mul_si(result, w, c.numerator, prec);
  arb_div_si(result, result, c.denominator, prec);
}

}  // namespace

void log_gamma(Ball& result, const Ball& z, slong prec) {
  const int terms = terms_for(double_bound(z, false), prec);
  if (terms == 0) {
    arb_lgamma(result, z, prec);
    return;
  }
  // (z - 1/2) ln z - z + ln sqrt(2 pi)
  Ball log_z, sum, power, square, term;
  arb_log(log_z, z, prec);
  arb_one(sum);
  arb_mul_2exp_si(sum, sum, -1);
  arb_sub(sum, z, sum, prec);
  arb_mul(sum, sum, log_z, prec);
  arb_sub(sum, sum, z, prec);
  arb_const_log_sqrt2pi(term, prec);
  arb_add(sum, sum, term, prec);
  // The terms c_k / z^(2k-1) for k < K, then the bound |c_K| / z^(2K-1).
  arb_inv(power, z, prec);
  arb_sqr(square, power, prec);
  for (int k = 1; k < terms; ++k) {
    times_coefficient(term, power, k, prec);
    arb_add(sum, sum, term, prec);
    arb_mul(power, power, square, prec);
  }
  times_coefficient(term, power, terms, prec);
  mag_t remainder;
  mag_init(remainder);
  arb_get_mag(remainder, term);
  arb_add_error_mag(sum, remainder);
  mag_clear(remainder);
  arb_swap(result, sum);
}

}  // namespace gcrcrit::exact
