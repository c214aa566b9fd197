#include "exact/pfaffian.h"

#include <flint/flint.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <exception>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "exact/cancellation.h"

namespace gcrcrit::exact {
namespace {

// The skew matrix by its strict upper triangle.  A symmetric exchange of two
// rows and columns moves the stored entries (with the signs the transposes
// take), so that the entries of row i beyond the diagonal stay contiguous:
// the threads of a step each write whole rows.
class SkewMatrix {
 public:
  SkewMatrix(BallMatrix& storage, slong order) : storage_(storage), order_(order) {}

  // Entry (i, j), i < j.
  arb_ptr entry(slong i, slong j) { return storage_.entry(i, j); }

  // A becomes P A P for the transposition of p < q.
  void exchange(slong p, slong q) {
    for (slong j = 0; j < p; ++j) arb_swap(entry(j, p), entry(j, q));
    for (slong j = p + 1; j < q; ++j) {
      arb_swap(entry(p, j), entry(j, q));
      arb_neg(entry(p, j), entry(p, j));
      arb_neg(entry(j, q), entry(j, q));
    }
    for (slong j = q + 1; j < order_; ++j) arb_swap(entry(p, j), entry(q, j));
    arb_neg(entry(p, q), entry(p, q));
  }

 private:
  BallMatrix& storage_;
  slong order_;
};

// A contiguous vector of balls, as Arb's dot products read them.
class BallVector {
 public:
  explicit BallVector(slong length) : length_(length), values_(_arb_vec_init(length)) {}
  ~BallVector() { _arb_vec_clear(values_, length_); }
  BallVector(const BallVector&) = delete;
  BallVector& operator=(const BallVector&) = delete;

  arb_ptr operator[](slong index) { return values_ + index; }

 private:
  slong length_;
  arb_ptr values_;
};

// The pair (i, j), first <= i < j, whose entry has the largest midpoint
// magnitude.
std::pair<slong, slong> largest_entry(SkewMatrix& matrix, slong first, slong order) {
  std::pair<slong, slong> best{first, first + 1};
  arf_srcptr best_value = nullptr;
  for (slong i = first; i < order; ++i) {
    for (slong j = i + 1; j < order; ++j) {
      arf_srcptr value = arb_midref(matrix.entry(i, j));
      if (best_value == nullptr || arf_cmpabs(value, best_value) > 0) {
        best_value = value;
        best = {i, j};
      }
    }
  }
  return best;
}

// A crew of threads that update the rows of one elimination step together:
// thread t takes rows first + t, first + t + count, ...  Every entry is
// computed by the same operations whichever thread takes it, so that the
// result is the same bits for every count.  An exception in a thread (memory
// exhausted) is passed on to the caller once the step is over.  When the
// system refuses a thread (no address space left for its stack), the crew
// works with the threads it has, down to the calling thread alone.
class UpdateCrew {
 public:
  using Rows = std::function<void(slong offset, slong stride)>;

  explicit UpdateCrew(int count)
      : count_(count), start_(count), end_(count), errors_(static_cast<std::size_t>(count)) {
    workers_.reserve(static_cast<std::size_t>(count - 1));
    for (int t = 1; t < count; ++t) {
      try {
        workers_.emplace_back([this, t] { work(t); });
      } catch (const std::system_error&) {
        shrink_to(t);
        break;
      }
    }
  }
  ~UpdateCrew() {
    done_ = true;
    if (!workers_.empty()) start_.arrive_and_wait();
    for (std::thread& worker : workers_) worker.join();
  }
  UpdateCrew(const UpdateCrew&) = delete;
  UpdateCrew& operator=(const UpdateCrew&) = delete;

  void run(const Rows& rows) {
    rows_ = &rows;
    if (!workers_.empty()) start_.arrive_and_wait();
    attempt(0);
    if (!workers_.empty()) end_.arrive_and_wait();
    for (std::exception_ptr& error : errors_) {
      if (error) std::rethrow_exception(std::exchange(error, nullptr));
    }
  }

 private:
  void attempt(int t) {
    try {
      (*rows_)(t, count_);
    } catch (...) {
      errors_[static_cast<std::size_t>(t)] = std::current_exception();
    }
  }
  // The places of the threads that could not be made are given up before the
  // first step, so that the barriers wait for the threads there are and the
  // rows are dealt out among them.
  void shrink_to(int count) {
    for (int t = count; t < count_; ++t) {
      start_.arrive_and_drop();
      end_.arrive_and_drop();
    }
    count_ = count;
  }
  // A worker releases Arb's caches of its thread before the thread ends, as
  // nothing else can once it has.
  void work(int t) {
    for (;;) {
      start_.arrive_and_wait();
      if (done_) break;
      attempt(t);
      end_.arrive_and_wait();
    }
    flint_cleanup();
  }

  int count_;
  std::barrier<> start_;
  std::barrier<> end_;
  std::vector<std::exception_ptr> errors_;
  std::vector<std::thread> workers_;
  const Rows* rows_ = nullptr;
  bool done_ = false;
};

// Below this order a step's updates take less than waking the threads.
constexpr slong kThreadedOrder = 48;

std::atomic<int> configured_threads{1};
thread_local const std::atomic<int>* scoped_threads = nullptr;

// The bits an elimination has lost, read from its pivots: a pivot keeps
// prec - lost_k correct bits, and lost_k grows from step to step by nearly
// the same amounts at every precision.  Where a pivot no longer says how many
// (fewer than kReadableBits correct), the loss is extrapolated from the steps
// before it at their last rate of growth, one step beyond the end for the
// growth of that rate.
constexpr slong kReadableBits = 8;
constexpr slong kRateWindow = 8;

class LossReading {
 public:
  LossReading(slong steps, slong prec) : steps_(steps), prec_(prec) {}

  // Records the pivot of step k; false from the first pivot that says
  // nothing more.
  bool record(arb_srcptr pivot) {
    const slong correct = arb_rel_accuracy_bits(pivot);
    if (correct < kReadableBits) return false;
    lost_.push_back(prec_ - correct);
    return true;
  }

  // The loss of the whole elimination.
  std::optional<slong> estimate(arb_srcptr result) const {
    const slong correct = arb_rel_accuracy_bits(result);
    if (correct >= kReadableBits) return prec_ - correct;
    if (lost_.empty()) return std::nullopt;
    const auto read = static_cast<slong>(lost_.size());
    const slong window = std::min(kRateWindow, read - 1);
    const slong last = lost_.back();
    const double rate =
        window > 0 ? static_cast<double>(last - lost_[static_cast<std::size_t>(read - 1 - window)]) /
                         static_cast<double>(window)
                   : 0.0;
    const auto beyond = static_cast<double>(steps_ - read + 1);
    const auto extrapolated = last + static_cast<slong>(std::max(rate, 0.0) * beyond);
    return std::max(extrapolated, prec_ - kReadableBits + 1);
  }

 private:
  slong steps_;
  slong prec_;
  std::vector<slong> lost_;
};

// Brings the entry of largest midpoint magnitude in rows and columns k to
// pivot_order - 1 to (k, k + 1); each exchange flips the sign of `result`.
void bring_pivot(SkewMatrix& matrix, Ball& result, slong k, slong pivot_order) {
  auto [i_best, j_best] = largest_entry(matrix, k, pivot_order);
  if (i_best != k) {
    matrix.exchange(k, i_best);
    arb_neg(result, result);
    if (j_best == k) j_best = i_best;
  }
  if (j_best != k + 1) {
    matrix.exchange(std::min(k + 1, j_best), std::max(k + 1, j_best));
    arb_neg(result, result);
  }
}

// The elimination steps k = 0, 2, ... below pivot_order, the pivots chosen
// there, the updates over the whole order: `result` becomes the Pfaffian of
// the leading block of order pivot_order, and the rest of the matrix its
// Schur complement.  A pivot that holds zero before the last step of the
// leading block makes the result indeterminate at once, as the steps after it
// would; the last one leaves the ball it gives, as the elimination of the
// leading block alone does.  A caller's cancellation (cancellation.h) also
// leaves it indeterminate, before the next step.
std::optional<slong> eliminate(Ball& result, SkewMatrix& matrix, slong order, slong pivot_order,
                               slong prec) {
  // Column j of the two pivot rows side by side, (A_kj, A_(k+1)j), and for row
  // i the factors (A_(k+1)i / a, -A_ki / a): each update is a dot product of
  // two terms, rounded once.
  BallVector pivot_columns(2 * order);
  Ball inverse;
  arb_one(result);
  LossReading reading(pivot_order / 2, prec);
  bool readable = true;
  UpdateCrew crew(order >= kThreadedOrder ? pfaffian_threads() : 1);

  for (slong k = 0; k + 1 < pivot_order; k += 2) {
    if (cancellation_requested()) {
      arb_indeterminate(result);
      break;
    }
    bring_pivot(matrix, result, k, pivot_order);
    arb_srcptr pivot = matrix.entry(k, k + 1);
    arb_mul(result, result, pivot, prec);
    if (readable) readable = reading.record(pivot);
    if (k + 2 == order) break;
    if (k + 2 < pivot_order && arb_contains_zero(pivot)) {
      arb_indeterminate(result);
      break;
    }
    arb_inv(inverse, pivot, prec);
    for (slong j = k + 2; j < order; ++j) {
      arb_set(pivot_columns[2 * j], matrix.entry(k, j));
      arb_set(pivot_columns[2 * j + 1], matrix.entry(k + 1, j));
    }

    // Schur complement: A_ij += (A_(k+1)i A_kj - A_ki A_(k+1)j) / a.
    crew.run([&](slong offset, slong stride) {
      BallVector factors(2);
      Ball updated;
      for (slong i = k + 2 + offset; i < order; i += stride) {
        arb_mul(factors[0], pivot_columns[2 * i + 1], inverse, prec);
        arb_mul(factors[1], pivot_columns[2 * i], inverse, prec);
        arb_neg(factors[1], factors[1]);
        for (slong j = i + 1; j < order; ++j) {
          arb_ptr entry = matrix.entry(i, j);
          arb_dot(updated, entry, 0, factors[0], 1, pivot_columns[2 * j], 1, 2, prec);
          arb_swap(entry, updated);
        }
      }
    });
  }
  return reading.estimate(result);
}

}  // namespace

void set_pfaffian_threads(int count) {
  configured_threads = std::clamp(count, 1, kMaximumPfaffianThreads);
}

int pfaffian_threads() {
  if (scoped_threads != nullptr) {
    return std::clamp(scoped_threads->load(), 1, kMaximumPfaffianThreads);
  }
  return configured_threads;
}

PfaffianThreadsScope::PfaffianThreadsScope(const std::atomic<int>& count)
    : previous_(scoped_threads) {
  scoped_threads = &count;
}

PfaffianThreadsScope::~PfaffianThreadsScope() {
  scoped_threads = previous_;
}

std::optional<slong> pfaffian(Ball& result, BallMatrix& storage, slong order, slong prec) {
  SkewMatrix matrix(storage, order);
  return eliminate(result, matrix, order, order, prec);
}

std::optional<slong> bordered_pfaffian(Ball& inner, Ball& bordered, BallMatrix& storage,
                                       slong order, slong prec) {
  SkewMatrix matrix(storage, order + 2);
  const auto lost = eliminate(inner, matrix, order + 2, order, prec);
  arb_mul(bordered, inner, matrix.entry(order, order + 1), prec);
  return lost;
}

}  // namespace gcrcrit::exact
