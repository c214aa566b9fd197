// The mpmath reference tables of tests/reference: values of one law, a row
// for each question (the density, a tail or a quantile, each possibly as a
// logarithm) at one point, which the library's, the Python package's and the
// R package's tests read alike, and the tolerances they share.

#ifndef GCRCRIT_TESTS_LIBRARY_REFERENCE_TABLE_H
#define GCRCRIT_TESTS_LIBRARY_REFERENCE_TABLE_H

#include <string>
#include <vector>

#include "gcrcrit/evaluator.h"

namespace gcrcrit {

// The questions the law tests ask by name.
inline constexpr Question kCdf{Function::kProbability, true, false};
inline constexpr Question kSf{Function::kProbability, false, false};
inline constexpr Question kLogCdf{Function::kProbability, true, true};
inline constexpr Question kLogSf{Function::kProbability, false, true};
inline constexpr Question kPdf{Function::kDensity, true, false};
inline constexpr Question kLogPdf{Function::kDensity, true, true};

struct ReferenceRow {
  Question question;
  std::vector<double> parameters;  // the law's, in the table's order
  double argument;
  double value;  // the reference rounded to a double (0 below the double range)
  std::string method;
};

// The fields of each row of the CSV file at `path`, past its comment lines
// ('#') and its header line.
std::vector<std::vector<std::string>> read_csv_rows(const std::string& path);

// strtod, which takes values below the double range (std::stod throws).
double number(const std::string& text);

// The rows of `law` in the table at `path`, whose columns are law, question
// (d, p or q), lower_tail and log (TRUE or FALSE), the law's parameters,
// argument, value and method; lines from '#' on are comments.
std::vector<ReferenceRow> read_reference_table(const std::string& path, const std::string& law);

// The row for a failure message: its question, parameters, argument, method.
std::string describe(const ReferenceRow& row);

// The value lies in its enclosure.  Probabilities and densities of at least
// 1e-300: the enclosure holds the reference and is narrower than 1e-15
// relative (smaller ones are checked through their logarithms).  Logarithms: the enclosure holds the reference,
// and the value lies within 1e-15 relative for a probability's, within
// 1e-15 max(1, |log|) for the density's, which crosses 0.  Quantiles: the
// double nearest the true quantile, or its neighbour at a midpoint.
void expect_matches_reference(const ReferenceRow& row, const Certified& found);

}  // namespace gcrcrit

#endif  // GCRCRIT_TESTS_LIBRARY_REFERENCE_TABLE_H
