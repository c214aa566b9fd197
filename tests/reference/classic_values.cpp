// The classic routines' results as exact doubles, for the reference scripts
// beside this file (not run by the tests).
//
//   classic_values < queries      one line of results per query line
//   classic_values --checksum     a checksum of the bits of many results per routine
//
// A query line is a routine name and its arguments, as classic_call.h reads them.
// The reply repeats the query and adds every result in hexadecimal floating point
// (%a) and every error indicator as an integer; "ended" when the call ends the run.
//
// The checksum mode evaluates each routine on a fixed grid and prints the number
// of results and an FNV-1a hash of their bits: the same lines before and after a
// change mean that the change left every one of those results bit-identical.

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "classic/runtime/elementary.h"
#include "classic_call.h"

namespace {

using namespace gcrcrit;
using reference::evaluate;
using reference::Results;

void answer_queries() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string name;
    if (!(words >> name) || name[0] == '#') continue;
    std::vector<std::string> arguments;
    for (std::string w; words >> w;) arguments.push_back(w);
    const Results r = evaluate(name, arguments);
    std::printf("%s", line.c_str());
    if (r.ended) {
      std::printf(" ended\n");
      continue;
    }
    for (double v : r.values) std::printf(" %a", v);
    for (std::int32_t e : r.indicators) std::printf(" %" PRId32, e);
    std::printf("\n");
  }
}

// FNV-1a over the bits of every result of a grid.
class Checksum {
 public:
  void add(const Results& r) {
    ++count_;
    if (r.ended) mix(0xE11DEDull);
    for (double v : r.values) {
      std::uint64_t bits = 0;
      std::memcpy(&bits, &v, sizeof bits);
      mix(bits);
    }
    for (std::int32_t e : r.indicators)
      mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(e)));
  }
  void print(const char* name) const {
    std::printf("%-7s %9" PRIu64 " %016" PRIx64 "\n", name, count_, hash_);
  }

 private:
  void mix(std::uint64_t word) {
    for (int i = 0; i < 8; ++i) {
      hash_ = (hash_ ^ ((word >> (8 * i)) & 0xFFu)) * 0x100000001B3ull;
    }
  }
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
  std::uint64_t count_ = 0;
};

std::string text(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a", v);
  return buffer;
}

std::string text(std::int32_t v) {
  return std::to_string(v);
}

// Evenly spaced and geometric grids.
std::vector<double> linear(double from, double to, int points) {
  std::vector<double> v;
  for (int i = 0; i < points; ++i) v.push_back(from + (to - from) * i / (points - 1));
  return v;
}

std::vector<double> geometric(double from, double to, int points) {
  std::vector<double> v;
  const double ratio = std::log(to / from);
  for (int i = 0; i < points; ++i) v.push_back(from * std::exp(ratio * i / (points - 1)));
  return v;
}

std::vector<double> joined(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void print_checksums() {
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  {
    Checksum c;
    for (double x : joined(linear(-40.0, 40.0, 200001), {0.0, -0.0, 1e300, -1e300, inf, -inf})) {
      c.add(evaluate("NDTR", {text(x)}));
    }
    c.print("NDTR");
  }
  const std::vector<double> log_gamma_arguments =
      joined(joined(geometric(1e-12, 1e80, 40001), linear(0.01, 40.0, 40000)),
             {0.0, -1.0, -2.5, 1e-9, 1e10, std::nextafter(1e10, inf), 1e70, inf, nan, 13.0, 18.0});
  for (const char* name : {"DLGAM", "ALGAMI"}) {
    Checksum c;
    for (double x : log_gamma_arguments) c.add(evaluate(name, {text(x)}));
    c.print(name);
  }
  {
    Checksum c;
    for (double x : joined(joined(geometric(1e-8, 1e15, 40001), linear(0.01, 40.0, 40000)),
                           {13.0, 14.0, 0.5, 1.0, 2.0})) {
      c.add(evaluate("DLOGG", {text(x)}));
    }
    c.print("DLOGG");
  }
  const std::vector<double> shapes = {0.4999899,  double(0.49999f),
                                      0.5,        0.7,
                                      1.0,        1.000000005,
                                      1.00000002, 1.3,
                                      2.0,        2.5,
                                      5.0,        13.0,
                                      30.0,       60.0,
                                      200.0,      400.0,
                                      999.0,      1000.0,
                                      1000.5,     1500.0,
                                      20000.0,    100000.0,
                                      100000.5};
  {
    Checksum c;
    for (double a : shapes) {
      for (double b : shapes) {
        for (double x :
             joined(linear(0.0, 1.0, 301), {-0.1, 1.1, 5e-9, 1.0 - 5e-9, 2.9e-5, 0.999})) {
          c.add(evaluate("BDTR", {text(x), text(a), text(b)}));
        }
      }
    }
    c.print("BDTR");
  }
  {
    Checksum c;
    const std::vector<double> nus =
        joined(linear(0.4, 12.0, 117),
               {15.5, 17.5, 51.0, 120.2, 555.5, 999.0, 1000.0, 1000.5, 1001.0, 1111.0, 1500.0,
                150000.0, 200000.0, 200000.5, 4.00000001, 3.99999999, double(0.49999f)});
    const std::vector<double> xs =
        joined(joined(geometric(1e-10, 2e6, 400), linear(0.0, 40.0, 161)),
               {-0.001, 2000.0, 2500.0, 10.0, 10.000001});
    for (double nu : nus) {
      for (double x : xs) c.add(evaluate("CDTR", {text(x), text(nu)}));
    }
    c.print("CDTR");
  }
  const std::vector<double> dfs = {0.5,  1.0,  1.5,  2.0,   3.0, 4.0, 7.0,
                                   10.5, 30.5, 60.0, 200.0, 2e3, 4e4, 2e5};
  {
    Checksum c;
    for (double df1 : dfs) {
      for (double df2 : dfs) {
        for (double x : joined(geometric(1e-4, 1e4, 61), {0.0, -1.0, 1.0, 0.99999999999999989})) {
          c.add(evaluate("PROBF", {text(df1), text(df2), text(x)}));
        }
      }
    }
    c.print("PROBF");
  }
  {
    Checksum c;
    for (double df1 : {1.0, 2.0, 3.0, 7.0, 30.5, 2e3}) {
      for (double df2 : {1.0, 2.0, 4.0, 10.5, 60.0, 2e4}) {
        for (double alpha : {1e-12, 1e-6, 0.01, 0.05, 0.5, 0.9, 0.9975, 1.0, 0.0, 1.5}) {
          c.add(evaluate("F", {text(df1), text(df2), text(alpha)}));
        }
      }
    }
    c.print("F");
  }
  {
    Checksum coefficients;
    Checksum series;
    Checksum critical;
    for (std::int32_t s :
         {1, 2, 3, 4, 5, 6, 7, 10, 15, 20, 35, 36, 50, 101, 102, 150, 300, 501, 502}) {
      for (double m : {-0.999, -0.5, 0.0, 1.0, 2.5, 10.0, 100.0}) {
        for (std::int32_t n : {1, 2, 5, 16, 100, 1000}) {
          if (s >= 2) coefficients.add(evaluate("COEFGN", {text(s), text(m), text(n)}));
          for (double x : linear(0.0, 1.0, 41)) {
            series.add(evaluate("GCR", {text(s), text(m), text(n), text(x)}));
          }
          if (s > 36 && n > 5) continue;
          for (double alpha : {0.01, 0.05, 0.5}) {
            critical.add(evaluate("GCRINV", {text(s), text(m), text(n), text(alpha)}));
          }
        }
      }
    }
    coefficients.print("COEFGN");
    series.print("GCR");
    critical.print("GCRINV");
  }
}

}  // namespace

int main(int argc, char** argv) {
  math::establish_floating_point_environment();
  if (argc > 1 && std::strcmp(argv[1], "--checksum") == 0) {
    print_checksums();
  } else {
    answer_queries();
  }
  return 0;
}
