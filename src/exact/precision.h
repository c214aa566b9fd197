#pragma once
// What the engine's files share about precision: the limb that Arb's
// precisions are counted in, the short precision of bounds and estimates, and
// the constants of the double estimates that choose precisions and cuts.

#include <arb.h>

namespace gcrcrit::exact {

// Arb's mantissas grow in limbs of 64 bits: precisions are whole limbs, and
// cost models count the precision in limbs.
inline constexpr slong kLimbBits = 64;

// A precision in limbs.  Dividing by a power of two is exact, so a cost model
// may scale before or after it with the same result.
inline double limbs(slong bits) {
  return static_cast<double>(bits) / static_cast<double>(kLimbBits);
}

// The precision of rigorous bounds (series tails, step errors, scales): they
// only have to be bounds, not accurate.
inline constexpr slong kBoundPrecision = 64;

// The precision of exact decimal points and of the size band's levels: far
// beyond the precision cap of a comparison (some 3300 bits at most), so that
// their radius is negligible beside that of any P(x) they meet.
inline constexpr slong kPointPrecision = 8192;

// A double at or below (upper: at or above) every point of the ball, -+infinity
// beyond the double range.
inline double double_bound(arb_srcptr ball, bool upper) {
  arf_t bound;
  arf_init(bound);
  if (upper) {
    arb_get_ubound_arf(bound, ball, kBoundPrecision);
  } else {
    arb_get_lbound_arf(bound, ball, kBoundPrecision);
  }
  const double value = arf_get_d(bound, upper ? ARF_RND_CEIL : ARF_RND_FLOOR);
  arf_clear(bound);
  return value;
}

// ln 2 and ln sqrt(2 pi), the doubles nearest them, for the double estimates
// of bits and log-gammas that choose precisions and series cuts.
inline constexpr double kLogTwo = 0x1.62e42fefa39efp-1;
inline constexpr double kLogSqrtTwoPi = 0.91893853320467274178;

}  // namespace gcrcrit::exact
