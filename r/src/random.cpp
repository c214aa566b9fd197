// Random draws of the largest root in R: the library's exact sampler fed by
// R's uniform generator, so that set.seed reproduces them.
//
// DESCRIPTION
//   The parameters are recycled to the number of draws, as R's r functions
//   recycle theirs; NA or NaN among an element's parameters gives NA or NaN
//   there, and parameters that do not form a law give NaN, counted as
//   `invalid` for the R wrapper's warning.

#include <Rcpp.h>

#include <gcrcrit/largest_root.h>
#include <gcrcrit/sampler.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "package.h"

namespace {

// The law of s roots with parameters m and n, or nothing when they do not form
// one.
std::optional<gcrcrit::LargestRoot> law_of(double s, double m, double n) {
  const double count = gcrcrit_r::as_count(s);
  if (!(count >= 1 && count <= INT_MAX) || count != std::floor(count)) return std::nullopt;
  try {
    return gcrcrit::LargestRoot(static_cast<int>(count), m, n);
  } catch (const gcrcrit::InvalidArgument&) {
    return std::nullopt;
  }
}

}  // namespace

// [[Rcpp::export(.rroy)]]
Rcpp::List rroy_draws(double count, Rcpp::NumericVector s, Rcpp::NumericVector m,
                      Rcpp::NumericVector n) {
  const std::vector<Rcpp::NumericVector> parameters{s, m, n};
  const auto size = static_cast<R_xlen_t>(count);
  Rcpp::NumericVector draws(size);
  gcrcrit_r::Tally tally;
  if (gcrcrit_r::recycled_length(parameters) == 0) {
    std::fill(draws.begin(), draws.end(), NA_REAL);
    if (size > 0) tally.invalid();
    return tally.with(draws);
  }
  const Rcpp::RNGScope rng_state;
  const gcrcrit::UniformSource uniform = [] { return unif_rand(); };
  for (R_xlen_t i = 0; i < size; ++i) {
    if (const auto missing = gcrcrit_r::missing_at(parameters, i)) {
      draws[i] = *missing;
      continue;
    }
    const auto law = law_of(s[i % s.size()], m[i % m.size()], n[i % n.size()]);
    if (!law) {
      draws[i] = R_NaN;
      tally.invalid();
      continue;
    }
    gcrcrit::draw_largest_root(*law, uniform, std::span<double>(&draws[i], 1));
  }
  return tally.with(draws);
}
