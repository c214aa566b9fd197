#pragma once
// COEFGN: the coefficients of the finite series for the distribution function of
// the greatest characteristic root, and the table that holds them for the run.
//
// SYNOPSIS
//   void COEFGN(std::int32_t s, double m, std::int32_t n);
//   double coefficient(std::int32_t j);
//   bool coefficients_overflowed();
//
// DESCRIPTION
//   c_1 ... c_(s-1), for s roots and parameters m and n:
//     c_1 = exp(L) / (m + n + s),
//     c_j = [exp(L) (s-1 choose j-1) r_j - (m + s + 1 - j) c_(j-1)] / (m + n + s + 1 - j),
//     r_j = prod over t = 0 ... j-2 of (m + s/2 - t/2) / (m + n + s - t/2),
//     exp(L) = G(m+n+s+1) G(m+n+s+1/2) sqrt(pi) /
//              [G(m+s/2+1/2) G(n+s/2+1/2) G(m+n+s/2+1) G(s/2)],
//   G the gamma function.  L is accumulated from six log-gamma values (ALGAMI),
//   and every coefficient is formed in log space first, so that no intermediate
//   value leaves the double range.  pi is used at single precision,
//   3.1415927410125732.  The recurrence subtracts the previous coefficient, so
//   for large s the coefficients grow large and carry the accumulated error of
//   the earlier ones.
//   The table: 500 doubles, entries 1 to 500, zero at the start of the run and
//   kept for the whole run.  COEFGN is its only writer; each call overwrites
//   entry 1 and, without overflow, entries 2 to s - 1.  Entries from s on keep
//   whatever an earlier request left there.
//
// ACCURACY
//   Against the recurrence in mpmath (tests/reference/accuracy_sweep.py),
//   relative error of the worst entry of each table:
//     domain                          tables  peak      median
//     2 <= s <= 10, m <= 10, n <= 100   108  4.52e-8   4.52e-8
//     12 <= s <= 20, m <= 10, n <= 100  108  3.97e-4   4.58e-8
//   Single-precision pi makes every coefficient larger by the factor 1.0000000139
//   and DLGAM's offset adds about 3.1e-8; the rest is the cancellation of the
//   recurrence, which grows with s.
//
// ERROR MESSAGES
//   When an exponent, or the exponent of a product exp(e) r q, would exceed 174.5
//   (a value above about 6.09e75), or is not a number, entry 1 receives the
//   overflow marker -13.199999809265137 and the call ends; entries 2 up to the one
//   before the overflowing step keep the values of this call.  A correct c_1 is
//   an exponential and never negative, so a negative entry 1 flags the overflow
//   (coefficients_overflowed).  A request with m not above -1 (or not a number),
//   or with s - 1 above the table's 500 entries, is marked overflowed at once and
//   nothing else is written.  coefficient(j) is not a number for j outside 1 to
//   500.

#include <cstdint>

namespace gcrcrit::gcr {

inline constexpr std::int32_t kCoefficientEntries = 500;

// Entry 1 after a request whose coefficients overflowed: -13.2 at single precision.
inline constexpr double kOverflowMarker = double(-13.2f);

// Fills entries 1 to s - 1 of the coefficient table for s roots and parameters
// m and n, or marks the table overflowed.  s is at least 2.
void COEFGN(std::int32_t s, double m, std::int32_t n);

// Entry j of the coefficient table, for j from 1 to 500; not a number outside
// that range.
double coefficient(std::int32_t j);

// True when entry 1 is below 0: the last COEFGN call overflowed.  A
// not-a-number entry does not count.
bool coefficients_overflowed();

}  // namespace gcrcrit::gcr
