#pragma once
// The distribution function of the largest root in IEEE double arithmetic: an
// uncertified approximation, for cheap estimates and for comparison.
//
// SYNOPSIS
//   DoublePrecisionDistribution distribution(s, m, n);
//   double p = distribution.evaluate(x);
//
// DESCRIPTION
// The same formula as the certified engine (distribution.h): de Bruijn's
// Pfaffian of incomplete beta integrals in Chiani's form, with the basis t^i at
// or below x = 1/2 and (1-t)^i above, the anchors of the two ladders of
// integrals from the series of the shorter side (DLMF 8.17.8, and its
// complement by 8.17.4), the others from the same positive recurrences, and
// the Pfaffian by skew elimination with full pivoting.  To stay within the
// double range for shapes up to some 1e4, every integral is scaled by the
// weight x^A (1-x)^B of its ladder's anchor and the result reassembled in
// logarithms: P = K w^s Pf(A / w^2) for the scaled matrix.
//
// ACCURACY
// Nothing is proven.  The Pfaffian cancels some 6 to 8 bits a root near the
// upper tail and more below it, all of which double precision cannot spare: the
// relative error grows from about 1e-14 at s = 2 to 1e-4 and worse from s of
// about 10 (the benchmark reports it against the certified engine beside its
// speed).  Callers that rely on it must check it, as the critical-value search
// does by the certified comparisons that follow.
//
// ERROR MESSAGES
// None: 0 at or below x = 0, 1 at or above 1, and NaN where the series or the
// scaling leave the double range (shapes of some 1e5 and more).

#include <optional>
#include <vector>

namespace gcrcrit::exact {

class DoublePrecisionDistribution {
 public:
  // s >= 1, m > -1, n > -1, all finite.
  DoublePrecisionDistribution(int s, double m, double n);

  double evaluate(double x) const;

  // The point where logit P = level_logit, found in the logit t of x, with the
  // slope d(logit P)/dt there; nullopt where P leaves the double range or its
  // logit does not change sign over x in (1e-300, 1 - 1e-16).
  struct Root {
    double logit;  // t, with x = 1 / (1 + e^-t)
    double x;
    double slope;
  };
  std::optional<Root> solve(double level_logit) const;

 private:
  // The scaled skew matrix at x in the basis t^i (or (1-t)^i), and the log of
  // its scale w.
  double fill_matrix(std::vector<double>& matrix, double x, bool upper) const;
  // logit P(x(t)) - level_logit, +-kUnboundedGap where P is 0 or 1.
  double logit_gap(double t, double level_logit) const;

  int s_;
  double m_;
  double n_;
  double log_constant_;  // log K
};

}  // namespace gcrcrit::exact
