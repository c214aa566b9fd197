// R's d/p/q functions of the library's laws and the design parameters, on the
// installed gcrcrit library.
//
// DESCRIPTION
//   A law is named as the library describes it (gcrcrit::laws()), with its
//   parameters in the order of that description.  Every argument is recycled
//   to the longest (length 0 if any is empty), as R's own distribution
//   functions do, and one vectorised call is one batch of the library's
//   evaluator, on the package's thread count (.batch_threads).  The library
//   decides the domains and the ends of the support; this file keeps R's
//   conventions around it: a count within 1e-7 of a whole number is that
//   number, NA in an argument gives NA and NaN gives NaN, silently, and the
//   other points the evaluator finds invalid or declines are counted for the
//   R wrappers' warnings.
//
//   Ctrl-C is looked for after each point (and while a batch of many threads
//   waits on one), through R_ToplevelExec so that R's jump never crosses the
//   library's frames; an interrupt stops the batch (points in progress
//   finish) and is raised again in R once the evaluator has returned.
//
// ERROR MESSAGES
//   Points outside a parameter's domain, and levels outside [0, 1] (a log
//   level above 0), give NaN and are counted as `invalid`; values the library
//   declines give NaN and are counted as `declined`, with the library's
//   description of the first one.

#include <Rcpp.h>

#include <gcrcrit/evaluator.h>
#include <gcrcrit/largest_root.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package.h"

namespace gcrcrit_r {

// The common length of recycled arguments: 0 if any is empty, else the longest.
R_xlen_t recycled_length(const std::vector<Rcpp::NumericVector>& columns) {
  R_xlen_t length = 0;
  for (const auto& column : columns) {
    if (column.size() == 0) return 0;
    length = std::max(length, column.size());
  }
  return length;
}

// NA when any column holds NA at element i, NaN when any holds NaN there.
std::optional<double> missing_at(const std::vector<Rcpp::NumericVector>& columns, R_xlen_t i) {
  bool nan = false;
  for (const auto& column : columns) {
    const double value = column[i % column.size()];
    if (R_IsNA(value)) return NA_REAL;
    nan = nan || ISNAN(value);
  }
  if (nan) return R_NaN;
  return std::nullopt;
}

}  // namespace gcrcrit_r

namespace {

using gcrcrit::Status;
using gcrcrit_r::as_count;
using gcrcrit_r::missing_at;
using gcrcrit_r::recycled_length;
using gcrcrit_r::Tally;

// The threads of one batch; roy_threads() sets them.
std::atomic<int> batch_threads{1};

// One column of a batch: R's vector itself where the evaluator can broadcast
// it (length 1 or the batch's), otherwise recycled into `storage`; counts
// with R's tolerance applied.
std::span<const double> batch_column(const Rcpp::NumericVector& column, R_xlen_t length, bool count,
                                     std::vector<double>& storage) {
  const R_xlen_t size = column.size();
  if (!count && (size == 1 || size == length)) return {column.begin(), column.end()};
  const R_xlen_t wanted = size == 1 ? 1 : length;
  storage.resize(wanted);
  for (R_xlen_t i = 0; i < wanted; ++i) {
    const double value = column[i % size];
    storage[i] = count ? as_count(value) : value;
  }
  return storage;
}

const gcrcrit::Law& law_named(const std::string& name) {
  const gcrcrit::Law* law = gcrcrit::find_law(name);
  if (law == nullptr) Rcpp::stop("the gcrcrit library has no law " + name);
  return *law;
}

// Calls R_CheckUserInterrupt where R may jump out of it: R_ToplevelExec
// returns FALSE when it did.
void check_interrupt(void* /*unused*/) {
  R_CheckUserInterrupt();
}

// Whether Ctrl-C has been pressed, asked of R after each point handed on and,
// where the batch has threads of its own, whenever it waits on one.
class Interrupts {
 public:
  bool carry_on() {
    interrupted_ = interrupted_ || R_ToplevelExec(check_interrupt, nullptr) == FALSE;
    return !interrupted_;
  }
  bool interrupted() const { return interrupted_; }

 private:
  bool interrupted_ = false;
};

gcrcrit::Function function_named(const std::string& name) {
  if (name == "d") return gcrcrit::Function::kDensity;
  if (name == "p") return gcrcrit::Function::kProbability;
  if (name == "q") return gcrcrit::Function::kQuantile;
  Rcpp::stop("no function " + name + " of a law: d, p or q");
}

// The values of a batch in R's form: NA and NaN where an argument had them,
// NaN (counted) for invalid and declined points.
Rcpp::List in_r_form(const std::vector<Rcpp::NumericVector>& columns,
                     const std::vector<double>& values, const std::vector<Status>& statuses) {
  Rcpp::NumericVector result(values.size());
  Tally tally;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (const auto missing = missing_at(columns, static_cast<R_xlen_t>(i))) {
      result[i] = *missing;
    } else if (statuses[i] == Status::kCertified) {
      result[i] = values[i];
    } else {
      result[i] = R_NaN;
      if (statuses[i] == Status::kInvalid) {
        tally.invalid();
      } else {
        tally.declined(statuses[i]);
      }
    }
  }
  return tally.with(result);
}

}  // namespace

// A law's d, p or q function at the recycled argument and parameters (in the
// order of the law's description).
// [[Rcpp::export(.evaluate_law)]]
Rcpp::List evaluate_law(std::string law_name, std::string fun, Rcpp::NumericVector argument,
                        Rcpp::List parameters, bool lower_tail, bool log) {
  const gcrcrit::Law& law = law_named(law_name);
  if (static_cast<std::size_t>(parameters.size()) != law.parameters.size()) {
    Rcpp::stop("the " + law_name + " law takes " + std::to_string(law.parameters.size()) +
               " parameters");
  }
  std::vector<Rcpp::NumericVector> columns{argument};
  for (R_xlen_t k = 0; k < parameters.size(); ++k) columns.emplace_back(parameters[k]);
  const R_xlen_t length = recycled_length(columns);

  std::vector<std::vector<double>> storage(columns.size());
  gcrcrit::Points points;
  points.arguments = batch_column(columns[0], length, false, storage[0]);
  for (std::size_t k = 1; k < columns.size(); ++k) {
    const bool count = law.parameters[k - 1].domain.integer;
    points.parameters.push_back(batch_column(columns[k], length, count, storage[k]));
  }

  std::vector<double> values(length, R_NaN);
  std::vector<Status> statuses(length, Status::kCancelled);
  Interrupts interrupts;
  gcrcrit::Options options;
  options.threads = gcrcrit_r::batch_thread_count();
  // One thread computes on the calling thread, between the points handed on,
  // with the Arb caches that earlier calls warmed; a progress callback would
  // move it to a thread of its own at every call.
  if (options.threads > 1) {
    options.progress = [&interrupts](std::size_t, std::size_t) { return interrupts.carry_on(); };
  }
  const gcrcrit::Question question{function_named(fun), lower_tail, log};
  gcrcrit::evaluate(law, question, points, options,
                    [&](std::size_t i, const gcrcrit::PointResult& point) {
                      values[i] = point.value.value;
                      statuses[i] = point.value.status;
                      return interrupts.carry_on();
                    });
  if (interrupts.interrupted()) throw Rcpp::internal::InterruptedException();
  return in_r_form(columns, values, statuses);
}

// The laws of the library with their parameters, as they describe themselves.
// [[Rcpp::export(.laws)]]
Rcpp::List laws_of_library() {
  Rcpp::CharacterVector names, meanings, parameters;
  for (const gcrcrit::Law* law : gcrcrit::laws()) {
    std::string list;
    for (const auto& parameter : law->parameters) {
      list += (list.empty() ? "" : ", ") + std::string(parameter.name);
    }
    names.push_back(std::string(law->name));
    meanings.push_back(std::string(law->meaning));
    parameters.push_back(list);
  }
  return Rcpp::List::create(Rcpp::Named("law") = names, Rcpp::Named("parameters") = parameters,
                            Rcpp::Named("meaning") = meanings);
}

// A law's parameters, in the order of its description: their defaults, NA for
// a parameter that must be given, named by the parameters' names.
// [[Rcpp::export(.law_parameters)]]
Rcpp::NumericVector law_parameters(std::string law_name) {
  Rcpp::NumericVector defaults;
  Rcpp::CharacterVector names;
  for (const auto& parameter : law_named(law_name).parameters) {
    defaults.push_back(parameter.default_value.value_or(NA_REAL));
    names.push_back(std::string(parameter.name));
  }
  defaults.names() = names;
  return defaults;
}

namespace {

// A design count as the library's integer, when R's double is one.
std::optional<std::int64_t> design_count(double value) {
  constexpr double kLargestCount = 9007199254740992.0;  // 2^53: every count below is exact
  const double count = as_count(value);
  if (!(count >= 1 && count <= kLargestCount) || count != std::floor(count)) return std::nullopt;
  return static_cast<std::int64_t>(count);
}

// The distribution of a test with p responses, q hypothesis and e error degrees
// of freedom, or nothing when that is not a valid design.
std::optional<gcrcrit::LargestRoot> design_of(double p, double q, double e) {
  const auto responses = design_count(p), hypothesis = design_count(q), error = design_count(e);
  if (!responses || !hypothesis || !error) return std::nullopt;
  try {
    return gcrcrit::LargestRoot::from_design(*responses, *hypothesis, *error);
  } catch (const gcrcrit::InvalidArgument&) {
    return std::nullopt;
  }
}

}  // namespace

// [[Rcpp::export(.roy_parameters)]]
Rcpp::List roy_parameters_of_design(Rcpp::NumericVector p, Rcpp::NumericVector q,
                                    Rcpp::NumericVector e) {
  const std::vector<Rcpp::NumericVector> columns{p, q, e};
  const R_xlen_t length = recycled_length(columns);
  Rcpp::NumericVector s(length), m(length), n(length);
  Tally tally;
  for (R_xlen_t i = 0; i < length; ++i) {
    if (const auto missing = missing_at(columns, i)) {
      s[i] = m[i] = n[i] = *missing;
      continue;
    }
    const auto root = design_of(p[i % p.size()], q[i % q.size()], e[i % e.size()]);
    if (!root) {
      s[i] = m[i] = n[i] = R_NaN;
      tally.invalid();
      continue;
    }
    s[i] = root->s();
    m[i] = root->m();
    n[i] = root->n();
  }
  return tally.with(
      Rcpp::List::create(Rcpp::Named("s") = s, Rcpp::Named("m") = m, Rcpp::Named("n") = n));
}

int gcrcrit_r::batch_thread_count() {
  return batch_threads.load();
}

// [[Rcpp::export(.batch_threads)]]
int batch_threads_of_package() {
  return gcrcrit_r::batch_thread_count();
}

// [[Rcpp::export(.maximum_batch_threads)]]
int maximum_batch_threads() {
  return gcrcrit::kMaximumBatchThreads;
}

// [[Rcpp::export(.set_batch_threads)]]
void set_batch_threads(int count) {
  batch_threads.store(count);
}

// [[Rcpp::export(.library_version)]]
std::string library_version() {
  return gcrcrit::version();
}
