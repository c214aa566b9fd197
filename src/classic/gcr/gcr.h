#pragma once
// GCR: the distribution function of the greatest characteristic root.
//
// SYNOPSIS
//   double GCR(std::int32_t s, double m, std::int32_t n, double x);
//
// DESCRIPTION
//   P(GCR <= x) for s roots and parameters m and n.  For s of 2 or more, the
//   finite series
//     P(x) = sum for i = 1 ... s-1 of (-1)^i c_i x^(m+s-i) (1-x)^(n+1)
//            + 1 (s even)  or  + I_x(m+1, n+1) (s odd),
//   with the coefficients c_i of the table that COEFGN filled for the same s, m
//   and n, and I_x the beta distribution function (BDTR).  For s = 1,
//   I_x(m+1, n+1) alone.  The series is close to the distribution function in
//   its upper tail, where critical values lie, and is not a distribution function
//   over the whole unit interval (it tends to 1 as x approaches 0).
//   Ends of the interval: exactly 0 when |x| is within 9.999999974752427e-07 of 0,
//   exactly 1 when |1 - x| is within it; these rules come first, for every s.
//
// ACCURACY
//   The coefficients' relative error (COEFGN) times the size of the terms, plus
//   BDTR's single-precision rounding for odd s: about six decimals for small s
//   (tests/classic/gcr/gcr_test.cpp against the closed forms); for large s the
//   coefficients grow and the sum loses digits to cancellation.
//
// ERROR MESSAGES
//   For s below 1 it writes " S = <s>,WHENCE NO FURTHER COMPUTATION OF P(GCR) IS
//   POSSIBLE" and returns -9.0.  For s - 1 above the table's 500 entries there are
//   no coefficients and it returns not-a-number.  For x outside the unit interval
//   a power of a negative base usually gives not-a-number.  BDTR's error indicator
//   is not looked at: its error value enters the sum unchanged.

#include <cstdint>

namespace gcrcrit::gcr {

inline constexpr double kUndefinedProbability = -9.0;

double GCR(std::int32_t s, double m, std::int32_t n, double x);

}  // namespace gcrcrit::gcr
