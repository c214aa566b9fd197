#pragma once
// One call of a classic routine by its name, with its arguments as text
// (decimal or hexadecimal floating point; s and n as integers), and all that the
// call returns.  Shared by classic_values and the reference test.
//
//   NDTR x | DLGAM x | ALGAMI x | DLOGG x | BDTR x a b | CDTR x nu
//   PROBF df1 df2 x | F df1 df2 alpha | COEFGN s m n | GCR s m n x | GCRINV s m n alpha
//
// COEFGN returns the entries 1 to s - 1 of the coefficient table; GCR fills the
// table for its s, m and n first (s of 2 or more).

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "classic/gcr/coefficients.h"
#include "classic/gcr/gcr.h"
#include "classic/gcr/gcrinv.h"
#include "classic/probability/beta.h"
#include "classic/probability/chisquare.h"
#include "classic/probability/fdist.h"
#include "classic/probability/loggamma.h"
#include "classic/probability/normal.h"
#include "classic/runtime/line_writer.h"
#include "classic/runtime/run_end.h"

namespace gcrcrit::reference {

// The results of one call: doubles and error indicators, in the routine's order.
struct Results {
  std::vector<double> values;
  std::vector<std::int32_t> indicators;
  bool ended = false;
};

inline double number(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

inline std::int32_t integer(const std::string& text) {
  return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

// Runs one routine by name on textual arguments.
inline Results evaluate(const std::string& name, const std::vector<std::string>& a) {
  Results r;
  std::ostringstream discarded;
  console::OutputRedirect redirect(discarded);
  try {
    if (name == "NDTR") {
      double p = 0.0, d = 0.0;
      probability::NDTR(number(a.at(0)), p, d);
      r.values = {p, d};
    } else if (name == "DLGAM") {
      double value = 0.0;
      std::int32_t error = 0;
      probability::DLGAM(number(a.at(0)), value, error);
      r.values = {value};
      r.indicators = {error};
    } else if (name == "ALGAMI") {
      r.values = {probability::ALGAMI(number(a.at(0)))};
    } else if (name == "DLOGG") {
      r.values = {probability::DLOGG(number(a.at(0)))};
    } else if (name == "BDTR") {
      double p = 0.0, d = 0.0;
      std::int32_t error = 0;
      probability::BDTR(number(a.at(0)), number(a.at(1)), number(a.at(2)), p, d, error);
      r.values = {p, d};
      r.indicators = {error};
    } else if (name == "CDTR") {
      double p = 0.0, d = 0.0;
      std::int32_t error = 0;
      probability::CDTR(number(a.at(0)), number(a.at(1)), p, d, error);
      r.values = {p, d};
      r.indicators = {error};
    } else if (name == "PROBF") {
      r.values = {probability::PROBF(number(a.at(0)), number(a.at(1)), number(a.at(2)))};
    } else if (name == "F") {
      r.values = {probability::F(number(a.at(0)), number(a.at(1)), number(a.at(2)))};
    } else if (name == "COEFGN") {
      const std::int32_t s = integer(a.at(0));
      gcr::COEFGN(s, number(a.at(1)), integer(a.at(2)));
      for (std::int32_t j = 1; j < s && j <= gcr::kCoefficientEntries; ++j) {
        r.values.push_back(gcr::coefficient(j));
      }
    } else if (name == "GCR") {
      const std::int32_t s = integer(a.at(0));
      if (s >= 2) gcr::COEFGN(s, number(a.at(1)), integer(a.at(2)));
      r.values = {gcr::GCR(s, number(a.at(1)), integer(a.at(2)), number(a.at(3)))};
    } else if (name == "GCRINV") {
      r.values = {
          gcr::GCRINV(integer(a.at(0)), number(a.at(1)), integer(a.at(2)), number(a.at(3)))};
    } else {
      throw std::invalid_argument("unknown routine " + name);
    }
  } catch (const run::Ended&) {
    r.ended = true;
  }
  return r;
}

}  // namespace gcrcrit::reference
