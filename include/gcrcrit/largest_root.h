#pragma once
// The exact distribution of the largest root, certified.
//
// SYNOPSIS
//   #include <gcrcrit/largest_root.h>
//   const auto root = gcrcrit::LargestRoot::from_design(3, 3, 36);
//   double p = root.sf(gcrcrit::theta_from_lambda(0.5033));  // exact p-value
//   double x = root.upper_quantile(0.05);                     // critical value
//
// DESCRIPTION
//   theta_1, the largest eigenvalue of (H + E)^-1 H (Roy's largest root), for s
//   roots with parameters m and n: the largest of s points 0 < x_1 < ... < x_s < 1
//   with joint density proportional to
//     prod x_i^m (1 - x_i)^n prod_(i<j) (x_j - x_i),
//   s >= 1, real m > -1 and n > -1.  For a test with p responses, q hypothesis
//   and e error degrees of freedom, s = min(p, q), m = (|p - q| - 1) / 2 and
//   n = (e - p - 1) / 2.  Packages that print "Roy's greatest root" as the
//   eigenvalue lambda of E^-1 H give theta = lambda / (1 + lambda).
//
//   Method: de Bruijn's (1955) Pfaffian of incomplete beta integrals in the form
//   of Chiani (2016), evaluated in Arb ball arithmetic at a working precision
//   raised until the result is proven to the accuracy below.
//
// ACCURACY
//   Every value is certified: the enclosure [lower, upper] of a Certified result
//   is proven to contain the true value, and `value` lies in it.
//    - cdf, sf, pdf: relative width of the enclosure below 1e-15 for every value
//      of at least 1e-300 (sf and cdf are each computed directly, so that a tiny
//      upper tail keeps its digits); below 1e-300 the enclosure is proven but
//      may be wider, and log_sf / log_cdf give the relative information.
//    - log_cdf, log_sf: relative width of the enclosure below 1e-15, also
//      far below the double range and next to 0 (a probability next to 1,
//      whose logarithm comes from the other tail); log_pdf: width below
//      1e-15 max(1, |value|).  Far below the double range the logarithm of
//      a probability is certified down to some 1e-9800 (a logarithm near
//      -22500); below that the precision it needs passes the engine's cap,
//      and it may be declined.
//    - quantile, upper_quantile: `value` is the double nearest the true quantile
//      (one of the two doubles around it when it lies within rounding of their
//      midpoint); the true quantile lies between the rounding midpoints around
//      `value`, so the enclosure is the pair of doubles next to it.
//   upper_quantile(alpha) is the critical value P(theta_1 > x) = alpha, found
//   from the upper tail itself, so it is accurate for alpha down to 1e-300;
//   quantile_of_log and upper_quantile_of_log take the logarithm of the level,
//   for levels below the double range (down to some 1e-9000) or next to 1.
//
// ERRORS
//   Invalid parameters or arguments throw InvalidArgument (derived from
//   std::invalid_argument), whose message names the parameter and the value:
//   s < 1; m or n at or below -1 or not finite; e < p, p < 1 or q < 1 in a
//   design; an argument that is not a number; a probability outside [0, 1];
//   the logarithm of a probability above 0.
//   Points outside the support are not errors: cdf is 0 below 0 and 1 above 1,
//   sf the complement, pdf 0 outside (0, 1).
//
//   A value that the engine cannot certify within its work budget, or whose
//   parameters lie beyond what it handles (s above 150, a shape above 1e15), is
//   declined, never guessed: the double-returning functions throw Declined, the
//   `certified` form returns a result whose `status` says why.  The budget is
//   counted in units of work, not timed, so whether a value is declined does
//   not depend on the machine or its load.
//
// THREADS
//   Every function is re-entrant and safe to call from many threads at once, on
//   the same object or on different ones: a LargestRoot holds only its
//   parameters, and each call works on its own Arb objects.  A thread that has
//   made calls may release Arb's per-thread caches with release_thread_caches()
//   before it ends.  One evaluation of many roots can also be shared among
//   threads (set_evaluation_threads), with the same results.
//
// CANCELLATION
//   A caller that may need a thread back before a long value is done (an
//   interrupt, a request withdrawn) gives that thread a Cancellation with a
//   CancellationScope; once cancel() is called, the value in progress stops
//   within one step of its elimination and comes back with
//   Status::kCancelled (the double-returning functions throw Cancelled), as
//   does every later call of that thread while the scope lasts.  A cancelled
//   value is neither certified nor declined: it was not finished.  Values
//   that finish are the same bits with or without a Cancellation, and values
//   that need no evaluation (outside the support, at the ends of [0, 1]) are
//   returned as usual.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gcrcrit {

class InvalidArgument : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Why a value has no certified result.
enum class Status : std::uint8_t {
  kCertified,     // the value is proven
  kBeyondDomain,  // valid parameters beyond what the engine handles
  kBudgetSpent,   // the work budget ran out before the value was proven
  kCancelled,     // the caller stopped the value before it was proven
  kInvalid,       // a parameter or argument outside its domain (evaluator.h)
  kUnsupported,   // a question the law's engine does not answer (evaluator.h)
};
inline constexpr std::size_t kStatusCount = 6;

// One line of text for a status, for diagnostics ("work budget spent ...").
const char* describe(Status status);

class Declined : public std::runtime_error {
 public:
  explicit Declined(Status status);
  Status status() const { return status_; }

 private:
  Status status_;
};

// Thrown by the double-returning functions for a value that a Cancellation
// stopped (Status::kCancelled).
class Cancelled : public std::runtime_error {
 public:
  Cancelled();
};

// A request to stop evaluations, shared by the caller and the threads it
// gives it to (CancellationScope).  cancel() may be called from any thread,
// and from a signal handler: it only sets a lock-free flag.
class Cancellation {
 public:
  void cancel() noexcept { requested_.store(true, std::memory_order_relaxed); }
  bool requested() const noexcept { return requested_.load(std::memory_order_relaxed); }

 private:
  friend class CancellationScope;
  std::atomic<bool> requested_{false};
};

// While it lives, the calling thread's evaluations obey `cancellation`, which
// must outlive it; the one obeyed before (if any) is restored at its end.
// Scopes nest on one thread; each thread has its own.
class CancellationScope {
 public:
  explicit CancellationScope(const Cancellation& cancellation);
  ~CancellationScope();
  CancellationScope(const CancellationScope&) = delete;
  CancellationScope& operator=(const CancellationScope&) = delete;

 private:
  const std::atomic<bool>* previous_;
};

// A certified value: lower <= true value <= upper and lower <= value <= upper.
// When status is not kCertified the three numbers are NaN.
struct Certified {
  double value;
  double lower;
  double upper;
  Status status;

  bool certified() const { return status == Status::kCertified; }
};

// The quantities a LargestRoot computes, for the generic `certified` call.
enum class Quantity : std::uint8_t {
  kCdf,                 // P(theta_1 <= x)
  kSf,                  // P(theta_1 > x)
  kLogCdf,              // log P(theta_1 <= x)
  kLogSf,               // log P(theta_1 > x)
  kPdf,                 // the density at x
  kLogPdf,              // its logarithm
  kQuantile,            // x with P(theta_1 <= x) = p
  kUpperQuantile,       // x with P(theta_1 > x) = alpha
  kQuantileOfLog,       // x with log P(theta_1 <= x) = log_p
  kUpperQuantileOfLog,  // x with log P(theta_1 > x) = log_alpha
};

// The most significant digits certified_digits gives: the double nearest a
// decimal of up to 15 digits shows exactly those digits.
inline constexpr int kMaximumSignificantDigits = 15;

// What a decimal argument of `certified_decimal` is.
enum class Argument : std::uint8_t {
  kTheta,   // the point x itself
  kLambda,  // an eigenvalue lambda of E^-1 H: x = lambda / (1 + lambda), formed exactly
};

class LargestRoot {
 public:
  // The distribution for s roots with parameters m and n.
  // Domain: s >= 1, m > -1, n > -1, m and n finite; otherwise InvalidArgument
  // naming the parameter.  Parameters the engine does not handle (s above
  // 150, m or n above 1e15) are valid: every value is then declined
  // (Status::kBeyondDomain).
  LargestRoot(int s, double m, double n);

  // From a MANOVA design: p responses, q hypothesis degrees of freedom, e error
  // degrees of freedom; s = min(p, q), m = (|p - q| - 1) / 2,
  // n = (e - p - 1) / 2.  Domain: p >= 1, q >= 1, e >= p; otherwise
  // InvalidArgument.
  static LargestRoot from_design(std::int64_t p, std::int64_t q, std::int64_t e);
  // From canonical correlation of p and q variables on `observations`
  // observations: the design with e = observations - q - 1 (the regression of
  // the p variables on the q with an intercept).  Domain: p >= 1, q >= 1,
  // observations - q - 1 >= p; otherwise InvalidArgument.
  static LargestRoot from_cca(std::int64_t p, std::int64_t q, std::int64_t observations);

  int s() const { return s_; }
  double m() const { return m_; }
  double n() const { return n_; }

  // cdf(x) = P(theta_1 <= x) and sf(x) = P(theta_1 > x), each computed
  // directly (sf is not 1 - cdf in doubles): relative error below 1e-15 for
  // values of at least 1e-300, so that a p-value of 1e-40 has all its digits.
  // Domain: any x but NaN (InvalidArgument); 0 and 1 outside (0, 1).
  // Declined when not certified within the work budget.
  double cdf(double x) const;
  double sf(double x) const;
  // log P(theta_1 <= x) and log P(theta_1 > x): relative error below 1e-15,
  // also where the probability is below the double range (a p-value of
  // 1e-400, down to some 1e-9800, below which the value may be declined)
  // and where it is next to 1 (log_sf(x) = -1e-30 for a tiny x;
  // where the other tail lies beyond the engine's reach, some 1e-9800 and
  // below, the error is below 1e-15 in absolute terms);
  // -infinity where the probability is 0 (log_cdf at and below 0, log_sf at
  // and above 1).  Domain and declining as cdf.
  double log_cdf(double x) const;
  double log_sf(double x) const;
  // The density of theta_1 at x (the derivative of cdf), relative error below
  // 1e-15 for values of at least 1e-300; 0 outside the open interval (0, 1).
  // log_pdf: its logarithm, absolute error below 1e-15 max(1, |value|),
  // -infinity outside (0, 1).  Domain and declining as cdf.
  double pdf(double x) const;
  double log_pdf(double x) const;
  // quantile(p): the x with P(theta_1 <= x) = p, the level p taken exactly;
  // upper_quantile(alpha): the critical value, the x with
  // P(theta_1 > x) = alpha, found from the upper tail itself (the level
  // 1 - alpha formed exactly, not rounded to a double), so that it is accurate
  // for alpha down to 1e-300.  Both return the double nearest the true value
  // (one of the two around it where the true value lies within rounding of
  // their midpoint), down to the subnormals and to 0 for a quantile below
  // half the least double (enclosure [0, 5e-324]).  quantile(0) = 0,
  // quantile(1) = 1, upper_quantile(0) = 1,
  // upper_quantile(1) = 0.  Domain: p and alpha in [0, 1]; otherwise
  // (NaN too) InvalidArgument.  Declined when not certified within the work
  // budget.
  double quantile(double p) const;
  double upper_quantile(double alpha) const;
  // The same quantiles for a probability given by its logarithm:
  // quantile_of_log(log_p) is the x with log P(theta_1 <= x) = log_p,
  // upper_quantile_of_log(log_alpha) the x with log P(theta_1 > x) = log_alpha.
  // The level is formed from the logarithm itself, never through a double
  // probability, so that levels far below the double range are reached (an
  // upper tail of 1e-9000, log_alpha near -20700, and below as far as the
  // tails are certified), and a logarithm next to 0 stands for a probability
  // next to 1 with all its digits (log_p = -1e-30: P(theta_1 > x) = 1e-30).
  // Accuracy as quantile.  -infinity gives the end of the support on its
  // side (quantile_of_log(-inf) = 0, upper_quantile_of_log(-inf) = 1), 0 the
  // other end.  Domain: log_p and log_alpha at most 0; otherwise (NaN too)
  // InvalidArgument naming the value.  Declined as quantile.
  double quantile_of_log(double log_p) const;
  double upper_quantile_of_log(double log_alpha) const;

  // Any quantity at its argument (x, p, alpha or their logarithms) with its
  // proven enclosure: the same values, domains and InvalidArgument as the
  // named functions, but a status other than kCertified, with NaN values, in
  // place of Declined.  For
  // cdf, sf and pdf the bounds are the ends of the certified ball rounded
  // outwards, narrower than 1e-15 relative above 1e-300; for the quantiles
  // they are the doubles next to `value` (the true quantile lies between the
  // rounding midpoints around `value`), or the two doubles around a midpoint.
  Certified certified(Quantity quantity, double argument) const;

  // cdf, sf, their logarithms or the density at a point written in decimal
  // ("0.08204953", "-2.5e-3", "4.5036e+15"): an optional sign, digits with at
  // most one decimal point, an optional exponent.  The decimal is taken
  // exactly, not as the double nearest it, so that the enclosure holds for
  // the number as written (0.1 is not 0.1000000000000000055511151231257827).
  // With Argument::kLambda it is lambda >= 0 and the point is
  // lambda / (1 + lambda), also formed exactly.  The same accuracy, statuses
  // and support as `certified`.  InvalidArgument for a text of another form,
  // a magnitude beyond the double range, a negative lambda, or a quantile.
  Certified certified_decimal(Quantity quantity, std::string_view argument,
                              Argument form = Argument::kTheta) const;

  // The quantile (kQuantile: P(theta_1 <= x) = p) or the critical value
  // (kUpperQuantile: P(theta_1 > x) = alpha) rounded to `digits`
  // significant digits, 1 to kMaximumSignificantDigits, at a level written
  // in decimal and taken exactly (as certified_decimal takes a point).  The
  // proof asks only for those digits: P is compared with the level at the
  // two ends of the decimal's rounding cell, which costs far less than the
  // double nearest the quantile where few digits are asked for, and answers
  // where that double is out of reach.  `value` is the double nearest the
  // rounded decimal (printf's "%.*g" with `digits` shows exactly its
  // digits, 0.302217 or 1.00000e-05), [lower, upper] that cell's ends
  // rounded outwards, which the true quantile is proven to lie in.  A level
  // of 0 or 1 gives the end of the support, exactly.  Declined as
  // `certified` (also where the quantile lies so close to a cell's end that
  // the cell cannot be proven, and below some 1e-290).  InvalidArgument for
  // a level that is not such a decimal in [0, 1], `digits` out of range, or
  // a quantity that is not a quantile.
  Certified certified_digits(Quantity quantity, std::string_view level, int digits) const;

 private:
  int s_;
  double m_;
  double n_;
};

// lambda (an eigenvalue of E^-1 H, finite and lambda >= 0) to
// theta = lambda / (1 + lambda), and back (0 <= theta < 1), each within an ulp
// or so; InvalidArgument outside those ranges and for NaN.
double theta_from_lambda(double lambda);
double lambda_from_theta(double theta);

// The threads that share one evaluation: each step of the Pfaffian's
// elimination is split among `count` threads (the calling thread and
// count - 1 it starts) where the work saved outweighs starting and waking
// the threads: from s of about 64 at the precisions values take, later the
// more threads there are; below, an evaluation stays on the calling thread,
// so that no count is slower than one.
// The setting holds for every call in the process, from every thread, until it
// is set again; the default is 1, the calling thread alone.  Every result is
// the same bits for every count, and the work counted against the budget does
// not depend on it, so whether a value is declined does not either.  Calls
// made from many threads at once each start their own helpers: k such calls
// use up to k * count threads.  Safe to call from any thread at any time;
// calls already running take the new count at their next evaluation.
// Domain: count from 1 to kMaximumEvaluationThreads; otherwise
// InvalidArgument naming the value, and the setting is unchanged.  Where the
// system refuses a thread, the evaluation goes on with the threads it has.
inline constexpr int kMaximumEvaluationThreads = 64;
void set_evaluation_threads(int count);
int evaluation_threads();

// Frees the Arb and FLINT caches of the calling thread (constants, powers);
// a thread that has made calls should call it before it ends, or the caches
// stay allocated (and leak checkers report them).
void release_thread_caches();

// The library's version as "major.minor.patch", the version of the release.
const char* version();

}  // namespace gcrcrit
