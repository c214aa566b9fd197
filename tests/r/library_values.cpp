// Writes a table of the library's named functions, as hexadecimal doubles, for
// the R package's tests to compare bit for bit: the package must pass the
// library's values through unchanged.
//
//   library_values FILE

#include <gcrcrit/largest_root.h>

#include <array>
#include <cstdio>
#include <string_view>

namespace {

struct Parameters {
  int s;
  double m;
  double n;
};

constexpr std::array kParameters{Parameters{1, 0, 1},  Parameters{2, 0, 1},
                                 Parameters{2, 10, 1}, Parameters{3, -0.5, 16},
                                 Parameters{5, 2, 60}, Parameters{10, 0.5, 200}};
constexpr std::array kPoints{1e-3, 0.05, 0.3, 0.7, 0.95, 0.999};
// The levels of the quantiles of log-probabilities: next to 0 (a probability
// next to 1), in the bulk, and far below the double range.
constexpr std::array kLogLevels{-1e-20, -0.5, -3.0, -900.0, -20000.0};

using Method = double (gcrcrit::LargestRoot::*)(double) const;

struct Named {
  std::string_view name;
  Method method;
};

constexpr std::array kFunctions{
    Named{"cdf", &gcrcrit::LargestRoot::cdf},
    Named{"sf", &gcrcrit::LargestRoot::sf},
    Named{"log_cdf", &gcrcrit::LargestRoot::log_cdf},
    Named{"log_sf", &gcrcrit::LargestRoot::log_sf},
    Named{"pdf", &gcrcrit::LargestRoot::pdf},
    Named{"log_pdf", &gcrcrit::LargestRoot::log_pdf},
    Named{"quantile", &gcrcrit::LargestRoot::quantile},
    Named{"upper_quantile", &gcrcrit::LargestRoot::upper_quantile},
};

constexpr std::array kFunctionsOfLogLevels{
    Named{"quantile_of_log", &gcrcrit::LargestRoot::quantile_of_log},
    Named{"upper_quantile_of_log", &gcrcrit::LargestRoot::upper_quantile_of_log},
};

template <std::size_t kFunctions, std::size_t kArguments>
void write_rows(std::FILE* out, const gcrcrit::LargestRoot& root,
                const std::array<Named, kFunctions>& functions,
                const std::array<double, kArguments>& arguments) {
  for (const auto& [name, method] : functions) {
    for (const double x : arguments) {
      std::fprintf(out, "%.*s,%d,%a,%a,%a,%a\n", static_cast<int>(name.size()), name.data(),
                   root.s(), root.m(), root.n(), x, (root.*method)(x));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: library_values FILE\n", stderr);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fputs("quantity,s,m,n,x,value\n", out);
  for (const auto& [s, m, n] : kParameters) {
    const gcrcrit::LargestRoot root(s, m, n);
    write_rows(out, root, kFunctions, kPoints);
    write_rows(out, root, kFunctionsOfLogLevels, kLogLevels);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
