#pragma once
// Random draws of the largest root.
//
// SYNOPSIS
//   #include <gcrcrit/sampler.h>
//   gcrcrit::LargestRootSampler sampler(gcrcrit::LargestRoot(3, -0.5, 16), /*seed=*/42);
//   std::vector<double> theta(10000);
//   sampler.draw(theta);                        // the same draws for seed 42 everywhere
//
//   gcrcrit::draw_largest_root(root, uniform, theta);  // uniforms of the caller's generator
//
// DESCRIPTION
//   Independent draws of theta_1, the largest of s points with joint density
//   proportional to prod x_i^m (1 - x_i)^n prod_(i<j) |x_j - x_i| on (0, 1)
//   (the law of gcrcrit::LargestRoot), exact in law for every s >= 1 and real
//   m, n > -1: no approximation of the distribution is made.
//
//   Method: the tridiagonal matrix model of the Jacobi ensemble of Killip and
//   Nenciu (2004, "Matrix models for circular ensembles", Theorem 2) in the
//   form of Gautier, Bardenet and Valko (2020, "Fast sampling from
//   beta-ensembles", arXiv:2003.02344, Theorem 2.3; see also Edelman and Sutton 2008, "The
//   beta-Jacobi matrix model, the CS decomposition, and generalized singular
//   value problems"), with beta = 1, a = m + 1, b = n + 1.  From 2s - 1
//   independent beta variables
//     c_(2i-1) ~ Beta((s - i)/2 + a, (s - i)/2 + b),         i = 1..s,
//     c_(2i)   ~ Beta((s - i)/2, (s - i - 1)/2 + a + b),     i = 1..s-1,
//   and xi_k = (1 - c_(k-1)) c_k (c_0 = 0), the symmetric tridiagonal matrix
//   with diagonal xi_(2i-2) + xi_(2i-1) and off-diagonal sqrt(xi_(2i-1) xi_(2i))
//   has eigenvalues with exactly that joint density.  Its largest eigenvalue
//   is found by bisection on Sturm counts (the signs of the LDL^T pivots), to
//   the last bit the bisection can split: O(s) work a step, some 60 steps a
//   draw.  The beta variables are ratios of gamma variables (Marsaglia and
//   Tsang 2000, with the power of a uniform for shapes below 1), the normal
//   variables of those from uniforms by Marsaglia's polar method.
//
// REPRODUCIBILITY
//   LargestRootSampler's generator is xoshiro256** (Blackman and Vigna 2018)
//   seeded through SplitMix64, and every step from its bits to a draw uses
//   only IEEE additions, multiplications, divisions and square roots (the
//   logarithm and exponential are this library's own, not the C library's),
//   so a seed gives the same draws, bit for bit, on every machine, compiler
//   and optimisation level.  draw_largest_root gives the same draws for the
//   same uniforms.
//
// ACCURACY
//   Each draw is the largest eigenvalue of its matrix to within a few units
//   of 1e-16 (bisection of a tridiagonal matrix is backward stable), clamped
//   to [0, 1].  The draws follow LargestRoot::cdf: the library's tests check
//   10^5 draws of several (s, m, n) with a Kolmogorov-Smirnov test.
//
// ERRORS
//   A uniform outside [0, 1), or not a number, throws InvalidArgument; the
//   parameters were checked by LargestRoot.  Nothing is printed.
//
// THREADS
//   A LargestRootSampler holds its generator's state: one object per thread
//   (seeded differently), or a lock around a shared one.  draw_largest_root
//   holds nothing and may run on many threads at once, each with its source.

#include <cstdint>
#include <functional>
#include <span>

#include "gcrcrit/largest_root.h"

namespace gcrcrit {

// A uniform double in [0, 1) for each call, as R's unif_rand or numpy's
// Generator.random give them.
using UniformSource = std::function<double()>;

// Fills `draws` with independent draws of the largest root of `root`, each
// from uniforms that `uniform` returns.
void draw_largest_root(const LargestRoot& root, const UniformSource& uniform,
                       std::span<double> draws);

// The generator xoshiro256**: 64 random bits a call, the same for the same
// seed everywhere.
class Xoshiro256 {
 public:
  explicit Xoshiro256(std::uint64_t seed);
  std::uint64_t next();
  // A double in [0, 1): the top 53 bits of next() times 2^-53.
  double uniform();

 private:
  std::uint64_t state_[4];
};

// Draws of the largest root from a seeded generator; successive calls of
// draw() continue the same stream.
class LargestRootSampler {
 public:
  LargestRootSampler(const LargestRoot& root, std::uint64_t seed);
  void draw(std::span<double> draws);
  double draw();

 private:
  LargestRoot root_;
  Xoshiro256 generator_;
};

}  // namespace gcrcrit
