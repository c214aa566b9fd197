#pragma once
// The values of a law that need no engine, and the arguments it refuses, for
// every law and every caller: points at or beyond the ends of the support,
// levels of 0 and 1 (log levels of -infinity and 0), and NaN or levels
// outside their range.  The conventions are R's: the lower tail holds
// nothing below the support and everything above it, the density is 0
// outside the open support, and a quantile of an end level is the end of
// the support on its side.

#include <string>
#include <string_view>
#include <variant>

#include "gcrcrit/evaluator.h"

namespace gcrcrit::library {

// The open support of a law, and the name of its point in messages.
struct Support {
  double lower;
  double upper;
  std::string_view argument;
};

Certified exactly(double value);

// The density, a probability or its logarithm at or beyond an end of the
// support (below: the lower end).
Certified beyond_support(const Question& question, bool below);

// An argument settled without the engine (Certified), refused (the message
// naming the argument and its value), or to be asked of the engine
// (monostate): a point strictly inside the support, a level strictly inside
// (0, 1), a log level strictly below 0.
using Settled = std::variant<std::monostate, Certified, std::string>;
Settled settle_argument(const Support& support, const Question& question, double argument);

// The largest root's quantities as questions, and back.
Question question_of(Quantity quantity);
Quantity quantity_of(const Question& question);

}  // namespace gcrcrit::library
