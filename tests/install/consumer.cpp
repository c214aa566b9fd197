// A program outside the tree, built against the installed library: certified
// values from several threads at once, and bad input reported, not printed.

#include <gcrcrit/evaluator.h>
#include <gcrcrit/largest_root.h>
#include <gcrcrit/sampler.h>

#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// s = 2, m = 0, n = 1: P(x) = 5x^3 - 5x^4 + x^5, exact in doubles at x = 1/4.
bool polynomial_holds() {
  const gcrcrit::LargestRoot root(2, 0.0, 1.0);
  const double x = 0.25;
  const double cdf = x * x * x * (5.0 + x * (-5.0 + x));
  const auto result = root.certified(gcrcrit::Quantity::kCdf, x);
  return result.certified() && result.lower <= cdf && cdf <= result.upper &&
         std::fabs(root.pdf(x) - x * x * (15.0 + x * (-20.0 + 5.0 * x))) < 1e-15;
}

// Real m and n: the critical value at alpha = 1e-300 gives back its level
// (within what the rounding of x to a double changes), with an sf enclosure
// narrower than 1e-15 relative; the quantile gives back its probability.
bool tail_holds(int s) {
  const gcrcrit::LargestRoot root(s, 0.25 * s - 0.5, 200.7);
  const double x = root.upper_quantile(1e-300);
  const auto sf = root.certified(gcrcrit::Quantity::kSf, x);
  return sf.certified() && std::fabs(sf.value / 1e-300 - 1.0) < 1e-9 &&
         sf.upper - sf.lower < 1e-15 * sf.value && root.pdf(x) > 0.0 &&
         std::fabs(root.cdf(root.quantile(0.25)) - 0.25) < 1e-15;
}

// A batch through the evaluator, from a design, gives the per-point values.
bool batch_holds() {
  const double p[] = {3}, q[] = {3}, e[] = {36}, alpha[] = {0.05, 0.01};
  double x[2];
  const gcrcrit::Question critical{gcrcrit::Function::kQuantile, false, false};
  gcrcrit::evaluate_into(gcrcrit::largest_root_law(), critical, {"design", {p, q, e}, alpha},
                         {.threads = 2}, {.values = x});
  const auto root = gcrcrit::LargestRoot::from_design(3, 3, 36);
  return x[0] == root.upper_quantile(0.05) && x[1] == root.upper_quantile(0.01);
}

// Seeded draws of the largest root lie in (0, 1) and repeat with their seed.
bool draws_repeat() {
  const gcrcrit::LargestRoot root(3, -0.5, 16.0);
  gcrcrit::LargestRootSampler first(root, 42), second(root, 42);
  std::vector<double> a(100), b(100);
  first.draw(a);
  second.draw(b);
  for (double x : a) {
    if (!(x > 0.0 && x < 1.0)) return false;
  }
  return a == b;
}

bool bad_input_is_reported() {
  try {
    gcrcrit::LargestRoot(0, 0.0, 1.0);
  } catch (const gcrcrit::InvalidArgument&) {
    return true;
  }
  return false;
}

}  // namespace

int main() {
  std::vector<int> passed(4, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([i, &passed] {
      passed[static_cast<std::size_t>(i)] = tail_holds(i + 2);
      gcrcrit::release_thread_caches();
    });
  }
  for (auto& thread : threads) thread.join();
  bool ok = polynomial_holds() && batch_holds() && draws_repeat() && bad_input_is_reported();
  for (int value : passed) ok = ok && value == 1;
  std::printf("gcrcrit %s: %s\n", gcrcrit::version(), ok ? "ok" : "FAILED");
  gcrcrit::release_thread_caches();
  return ok ? 0 : 1;
}
