#pragma once
// Pfaffian of a real skew-symmetric ball matrix.
//
// Pf(A) for a skew-symmetric A of even order 2r, with Pf(A)^2 = det A.
// Method: block elimination two rows and columns at a time,
//   A = [[B, C], [-C^T, D]],  B = [[0, a], [-a, 0]],
//   Pf(A) = a Pf(D + C^T B^-1 C),  (D + C^T B^-1 C)_ij = D_ij + (C_2i C_1j - C_1i C_2j) / a,
// with full pivoting: the entry of largest midpoint magnitude is moved to the
// pivot position by a symmetric exchange of rows and columns, which changes the
// sign of the Pfaffian.  The skew-symmetric structure is kept exactly (only the
// upper triangle is stored and updated), so that rounding acts as a skew
// perturbation; for the ill-conditioned matrices of the largest-root distribution
// this loses far fewer digits than a general determinant and its square root
// (about 6 bits per row against 10), and takes about n^3/6 multiply-adds for
// order n, half of an LU decomposition.
//
// Accuracy: ball arithmetic; the result contains the Pfaffian of every skew
// matrix inside the balls.  When a pivot ball contains zero the result is an
// indeterminate ball (more precision is needed).  Order 0 gives 1.
//
// Loss.  The pivots lose correct bits step by step, by nearly the same
// amounts at every precision, so that they tell how many bits the elimination
// lost: read from the result where it keeps some bits, and where a pivot
// no longer shows any, extrapolated from the steps before it.  Callers choose
// the next precision from it.
//
// Bordered.  For a matrix of order n + 2 whose leading block A has order n,
// the pivots may be restricted to A until its last pair: the product of
// those pivots is Pf(A), the same bits as the elimination of A alone, and the
// Pfaffian of the whole matrix is Pf(A) times the last entry left, its Schur
// complement of order 2.  Both cost an elimination of order n + 2.

#include <atomic>
#include <optional>

#include "exact/ball.h"

namespace gcrcrit::exact {

// Reads the strict upper triangle of `matrix` (square, even order) and destroys
// it.  Returns the bits the elimination lost (none when not even its first
// pivot showed them).
std::optional<slong> pfaffian(Ball& result, BallMatrix& matrix, slong order, slong prec);

// Pf(A) and the Pfaffian of the bordered matrix, for `matrix` of order
// order + 2 whose leading block A has order `order` (even); the loss is that
// of Pf(A).
std::optional<slong> bordered_pfaffian(Ball& inner, Ball& bordered, BallMatrix& matrix, slong order,
                                       slong prec);

// The threads that share the elimination steps of large matrices, where the
// work they save outweighs starting and waking them (pfaffian.cpp), 1 to
// kMaximumPfaffianThreads (1, the calling thread alone, unless set), for
// every call in the process.  The result is the same bits for every count,
// and the work counted for budgets does not depend on it.
inline constexpr int kMaximumPfaffianThreads = 64;
void set_pfaffian_threads(int count);
int pfaffian_threads();

// While it lives, the calling thread's eliminations take their thread count
// from `count` (read at each elimination, clamped to 1 to
// kMaximumPfaffianThreads) in place of the process's setting, so that a batch
// can divide its threads among its points without changing what other
// callers get.  `count` must outlive the scope; scopes nest on one thread.
class PfaffianThreadsScope {
 public:
  explicit PfaffianThreadsScope(const std::atomic<int>& count);
  ~PfaffianThreadsScope();
  PfaffianThreadsScope(const PfaffianThreadsScope&) = delete;
  PfaffianThreadsScope& operator=(const PfaffianThreadsScope&) = delete;

 private:
  const std::atomic<int>* previous_;
};

}  // namespace gcrcrit::exact
