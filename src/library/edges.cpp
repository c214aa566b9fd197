#include "library/edges.h"

#include <cmath>
#include <limits>

#include "library/shown.h"

namespace gcrcrit::library {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string level_name(const Question& question) {
  const char* name = question.lower_tail ? "p" : "alpha";
  return question.log ? std::string("log_") + name : std::string(name);
}

Settled settle_level(const Support& support, const Question& question, double level) {
  if (question.log ? !(level <= 0.0) : !(level >= 0.0 && level <= 1.0)) {
    const char* wanted =
        question.log ? " must be a number at most 0, not " : " must lie in [0, 1], not ";
    return level_name(question) + wanted + shown(level);
  }
  // The tail holds nothing at one end of the support and everything at the
  // other.
  const bool nothing = question.log ? level == -kInfinity : level == 0.0;
  const bool everything = question.log ? level == 0.0 : level == 1.0;
  if (nothing || everything) {
    const bool at_lower_end = question.lower_tail == nothing;
    return exactly(at_lower_end ? support.lower : support.upper);
  }
  return {};
}

}  // namespace

Certified exactly(double value) {
  return {value, value, value, Status::kCertified};
}

Certified beyond_support(const Question& question, bool below) {
  if (question.function == Function::kDensity) return exactly(question.log ? -kInfinity : 0.0);
  const bool none = question.lower_tail == below;
  if (question.log) return exactly(none ? -kInfinity : 0.0);
  return exactly(none ? 0.0 : 1.0);
}

Settled settle_argument(const Support& support, const Question& question, double argument) {
  if (question.function == Function::kQuantile) return settle_level(support, question, argument);
  if (std::isnan(argument)) return std::string(support.argument) + " must be a number, not NaN";
  if (argument <= support.lower) return beyond_support(question, true);
  if (argument >= support.upper) return beyond_support(question, false);
  return {};
}

Question question_of(Quantity quantity) {
  switch (quantity) {
    case Quantity::kCdf:
      return {Function::kProbability, true, false};
    case Quantity::kSf:
      return {Function::kProbability, false, false};
    case Quantity::kLogCdf:
      return {Function::kProbability, true, true};
    case Quantity::kLogSf:
      return {Function::kProbability, false, true};
    case Quantity::kPdf:
      return {Function::kDensity, true, false};
    case Quantity::kLogPdf:
      return {Function::kDensity, true, true};
    case Quantity::kQuantile:
      return {Function::kQuantile, true, false};
    case Quantity::kUpperQuantile:
      return {Function::kQuantile, false, false};
    case Quantity::kQuantileOfLog:
      return {Function::kQuantile, true, true};
    case Quantity::kUpperQuantileOfLog:
      return {Function::kQuantile, false, true};
  }
  return {};
}

Quantity quantity_of(const Question& question) {
  switch (question.function) {
    case Function::kDensity:
      return question.log ? Quantity::kLogPdf : Quantity::kPdf;
    case Function::kProbability:
      if (question.lower_tail) return question.log ? Quantity::kLogCdf : Quantity::kCdf;
      return question.log ? Quantity::kLogSf : Quantity::kSf;
    case Function::kQuantile:
      break;
  }
  if (question.log) {
    return question.lower_tail ? Quantity::kQuantileOfLog : Quantity::kUpperQuantileOfLog;
  }
  return question.lower_tail ? Quantity::kQuantile : Quantity::kUpperQuantile;
}

}  // namespace gcrcrit::library
