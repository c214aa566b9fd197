// R's d/p/q functions of the largest root and the design parameters, on the
// installed gcrcrit library.
//
// DESCRIPTION
//   Every argument is recycled to the longest (length 0 if any is empty), as R's
//   own distribution functions do.  Each element is one call of the library's
//   `certified` form, which reports a value it cannot prove through its status
//   instead of throwing, so a long vector costs no exception per declined
//   element.  The R wrappers turn the counts returned beside the values into
//   R's warnings.
//
// ERROR MESSAGES
//   NA in any argument gives NA and NaN gives NaN, silently.  Invalid parameters
//   (s not within 1e-7 of a whole number of at least 1, m or n at or below -1
//   or infinite, a probability outside [0, 1]) give NaN and are counted as
//   `invalid`; values the library declines give NaN and are counted as
//   `declined`, with the library's description of the first one.

#include <Rcpp.h>

#include <gcrcrit/largest_root.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace {

using gcrcrit::Certified;
using gcrcrit::LargestRoot;
using gcrcrit::Quantity;
using gcrcrit::Status;

// What happened to the elements of one vectorised call.
class Tally {
 public:
  void invalid() { ++invalid_; }
  void declined(Status status) {
    if (declined_ == 0) reason_ = gcrcrit::describe(status);
    ++declined_;
  }

  Rcpp::List with(const Rcpp::NumericVector& values) const {
    return Rcpp::List::create(Rcpp::Named("values") = values, Rcpp::Named("invalid") = invalid_,
                              Rcpp::Named("declined") = declined_, Rcpp::Named("reason") = reason_);
  }

 private:
  double invalid_ = 0;
  double declined_ = 0;
  std::string reason_;
};

// The common length of recycled arguments: 0 if any is empty, else the longest.
R_xlen_t recycled_length(std::initializer_list<R_xlen_t> lengths) {
  if (std::find(lengths.begin(), lengths.end(), 0) != lengths.end()) return 0;
  return std::max(lengths);
}

// NA when any value is NA, NaN when any is NaN, nothing when all are numbers.
std::optional<double> missing_among(std::initializer_list<double> values) {
  const auto na = std::find_if(values.begin(), values.end(), [](double v) { return R_IsNA(v); });
  if (na != values.end()) return NA_REAL;
  const auto nan = std::find_if(values.begin(), values.end(), [](double v) { return ISNAN(v); });
  if (nan != values.end()) return R_NaN;
  return std::nullopt;
}

// R passes counts as doubles.  As R's own distribution functions do for a size,
// a count within 1e-7 (relative) of a whole number is that number.
std::optional<double> count_of(double value) {
  constexpr double kTolerance = 1e-7;
  const double whole = std::nearbyint(value);
  if (!std::isfinite(value) || std::fabs(value - whole) > kTolerance * std::fmax(1, whole) ||
      whole < 1)
    return std::nullopt;
  return whole;
}

// One element: the quantity of the distribution with parameters (s, m, n).
using Evaluate = std::function<Certified(const LargestRoot&, double)>;

double evaluate_element(double x, double s, double m, double n, const Evaluate& evaluate,
                        Tally& tally) {
  if (const auto missing = missing_among({x, s, m, n})) return *missing;
  const auto roots = count_of(s);
  if (!roots) {
    tally.invalid();
    return R_NaN;
  }
  if (*roots > INT_MAX) {  // far beyond the engine's domain, and beyond its int
    tally.declined(Status::kBeyondDomain);
    return R_NaN;
  }
  try {
    const Certified result = evaluate(LargestRoot(static_cast<int>(*roots), m, n), x);
    if (result.certified()) return result.value;
    tally.declined(result.status);
  } catch (const gcrcrit::InvalidArgument&) {
    tally.invalid();
  }
  return R_NaN;
}

Rcpp::List evaluate_recycled(const Rcpp::NumericVector& x, const Rcpp::NumericVector& s,
                             const Rcpp::NumericVector& m, const Rcpp::NumericVector& n,
                             const Evaluate& evaluate) {
  const R_xlen_t length = recycled_length({x.size(), s.size(), m.size(), n.size()});
  Rcpp::NumericVector values(length);
  Tally tally;
  for (R_xlen_t i = 0; i < length; ++i) {
    if (i % 64 == 0) Rcpp::checkUserInterrupt();
    values[i] = evaluate_element(x[i % x.size()], s[i % s.size()], m[i % m.size()], n[i % n.size()],
                                 evaluate, tally);
  }
  return tally.with(values);
}

Evaluate of_quantity(Quantity quantity) {
  return [quantity](const LargestRoot& root, double x) { return root.certified(quantity, x); };
}

Quantity probability_quantity(bool lower_tail, bool log_p) {
  if (lower_tail) return log_p ? Quantity::kLogCdf : Quantity::kCdf;
  return log_p ? Quantity::kLogSf : Quantity::kSf;
}

// The quantile for a probability in R's form.  A log probability is the
// library's level of its logarithm, never exp() of it, which would underflow
// below some 1e-308 and lose the digits of a probability next to 1.
Quantity quantile_quantity(bool lower_tail, bool log_p) {
  if (lower_tail) return log_p ? Quantity::kQuantileOfLog : Quantity::kQuantile;
  return log_p ? Quantity::kUpperQuantileOfLog : Quantity::kUpperQuantile;
}

// A design count as the library's integer, when R's double is one.
std::optional<std::int64_t> design_count(double value) {
  constexpr double kLargestCount = 9007199254740992.0;  // 2^53: every count below is exact
  const auto count = count_of(value);
  if (!count || *count > kLargestCount) return std::nullopt;
  return static_cast<std::int64_t>(*count);
}

// The distribution of a test with p responses, q hypothesis and e error degrees
// of freedom, or nothing when that is not a valid design.
std::optional<LargestRoot> design_of(double p, double q, double e) {
  const auto responses = design_count(p), hypothesis = design_count(q), error = design_count(e);
  if (!responses || !hypothesis || !error) return std::nullopt;
  try {
    return LargestRoot::from_design(*responses, *hypothesis, *error);
  } catch (const gcrcrit::InvalidArgument&) {
    return std::nullopt;
  }
}

}  // namespace

// [[Rcpp::export(.droy)]]
Rcpp::List droy_certified(Rcpp::NumericVector x, Rcpp::NumericVector s, Rcpp::NumericVector m,
                          Rcpp::NumericVector n, bool log) {
  return evaluate_recycled(x, s, m, n, of_quantity(log ? Quantity::kLogPdf : Quantity::kPdf));
}

// [[Rcpp::export(.proy)]]
Rcpp::List proy_certified(Rcpp::NumericVector q, Rcpp::NumericVector s, Rcpp::NumericVector m,
                          Rcpp::NumericVector n, bool lower_tail, bool log_p) {
  return evaluate_recycled(q, s, m, n, of_quantity(probability_quantity(lower_tail, log_p)));
}

// [[Rcpp::export(.qroy)]]
Rcpp::List qroy_certified(Rcpp::NumericVector p, Rcpp::NumericVector s, Rcpp::NumericVector m,
                          Rcpp::NumericVector n, bool lower_tail, bool log_p) {
  return evaluate_recycled(p, s, m, n, of_quantity(quantile_quantity(lower_tail, log_p)));
}

// [[Rcpp::export(.roy_parameters)]]
Rcpp::List roy_parameters_of_design(Rcpp::NumericVector p, Rcpp::NumericVector q,
                                    Rcpp::NumericVector e) {
  const R_xlen_t length = recycled_length({p.size(), q.size(), e.size()});
  Rcpp::NumericVector s(length), m(length), n(length);
  Tally tally;
  for (R_xlen_t i = 0; i < length; ++i) {
    const double pi = p[i % p.size()], qi = q[i % q.size()], ei = e[i % e.size()];
    if (const auto missing = missing_among({pi, qi, ei})) {
      s[i] = m[i] = n[i] = *missing;
      continue;
    }
    const auto root = design_of(pi, qi, ei);
    if (!root) {
      s[i] = m[i] = n[i] = R_NaN;
      tally.invalid();
      continue;
    }
    s[i] = root->s();
    m[i] = root->m();
    n[i] = root->n();
  }
  Rcpp::List result = tally.with(s);
  result["values"] =
      Rcpp::List::create(Rcpp::Named("s") = s, Rcpp::Named("m") = m, Rcpp::Named("n") = n);
  return result;
}

// [[Rcpp::export(.evaluation_threads)]]
int evaluation_threads_of_library() {
  return gcrcrit::evaluation_threads();
}

// [[Rcpp::export(.maximum_evaluation_threads)]]
int maximum_evaluation_threads_of_library() {
  return gcrcrit::kMaximumEvaluationThreads;
}

// [[Rcpp::export(.set_evaluation_threads)]]
void set_evaluation_threads_of_library(int count) {
  gcrcrit::set_evaluation_threads(count);
}

// [[Rcpp::export(.library_version)]]
std::string library_version() {
  return gcrcrit::version();
}
