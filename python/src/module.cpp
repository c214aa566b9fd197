// gcrcrit._core: the array kernels behind the Python package.
//
// DESCRIPTION
//   evaluate() computes one quantity of the largest-root distribution for flat
//   arrays of parameters (s, m, n) and arguments x, each of one element (the
//   same for every point) or of `count` elements, as numpy broadcasting hands
//   them over.  Every point goes through LargestRoot::certified, so a point the
//   engine declines costs no exception: its status comes back beside a NaN.
//   The GIL is released while the points are computed, and the points are
//   shared out in blocks to worker threads, since the cost of one point ranges
//   from microseconds (outside the support) to seconds (many roots).  Ctrl-C
//   stops an array, or a single slow value, within a step of the evaluation
//   in progress: KeyboardInterrupt, with a note of how many values were done.
//
//   Memory exhausted in the engine, in the Arb and GMP layers too, raises
//   MemoryError, from a worker thread too: the module gives those libraries
//   the program's allocation hooks with a failure that throws std::bad_alloc
//   (classic/runtime/allocation_failure.h), where their own would abort the
//   interpreter; under a limit of the address space the C allocator's
//   per-thread arenas are bounded, as in the program.
//
// ERROR MESSAGES
//   Invalid parameters raise ValueError with the library's message, which names
//   the parameter (std::invalid_argument becomes ValueError in pybind11).  An
//   argument that is NaN, or a probability outside [0, 1], gives NaN with the
//   status kOutsideDomain and no decline, as scipy.stats returns NaN there.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include <gcrcrit/largest_root.h>

#include "classic/runtime/allocation_failure.h"
#include "workers.h"

namespace py = pybind11;

namespace {

using gcrcrit::Quantity;

// The status of a point whose argument lies outside the quantity's domain.
constexpr std::uint8_t kOutsideDomain = 255;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <typename T>
using FlatArray = py::array_t<T, py::array::c_style | py::array::forcecast>;

// One operand of a broadcast evaluation: a single value for every point, or
// one value per point.
template <typename T>
class Operand {
 public:
  Operand(const FlatArray<T>& array, py::ssize_t count, const char* name)
      : data_(array.data()), stride_(array.size() == 1 ? 0 : 1) {
    if (array.size() != 1 && array.size() != count) {
      throw std::invalid_argument(std::string(name) + " has " + std::to_string(array.size()) +
                                  " elements where 1 or " + std::to_string(count) +
                                  " were expected");
    }
  }
  T operator[](py::ssize_t point) const { return data_[point * stride_]; }

 private:
  const T* data_;
  py::ssize_t stride_;
};

struct Parameters {
  Operand<int> s;
  Operand<double> m;
  Operand<double> n;
};

// The parameters of `count` points, each array of one element or of `count`.
Parameters broadcast_parameters(const FlatArray<int>& s, const FlatArray<double>& m,
                                const FlatArray<double>& n, py::ssize_t count) {
  return {Operand<int>(s, count, "s"), Operand<double>(m, count, "m"),
          Operand<double>(n, count, "n")};
}

// Where the results of the points go; lower and upper may be null.
struct Results {
  double* value;
  double* lower;
  double* upper;
  std::uint8_t* status;
};

bool takes_probability(Quantity quantity) {
  return quantity == Quantity::kQuantile || quantity == Quantity::kUpperQuantile;
}

bool outside_domain(Quantity quantity, double argument) {
  if (std::isnan(argument)) return true;
  return takes_probability(quantity) && !(argument >= 0.0 && argument <= 1.0);
}

// Computes one point; false when a cancellation stopped it unfinished.
bool evaluate_point(Quantity quantity, const Parameters& parameters, const Operand<double>& x,
                    py::ssize_t point, const Results& results) {
  gcrcrit::Certified result{kNaN, kNaN, kNaN, gcrcrit::Status::kCertified};
  std::uint8_t status = kOutsideDomain;
  if (!outside_domain(quantity, x[point])) {
    const gcrcrit::LargestRoot root(parameters.s[point], parameters.m[point], parameters.n[point]);
    result = root.certified(quantity, x[point]);
    status = static_cast<std::uint8_t>(result.status);
  }
  results.value[point] = result.value;
  if (results.lower != nullptr) results.lower[point] = result.lower;
  if (results.upper != nullptr) results.upper[point] = result.upper;
  results.status[point] = status;
  return result.status != gcrcrit::Status::kCancelled;
}

// How often the calling thread looks for a pending signal (Ctrl-C) while the
// workers compute.
constexpr auto kSignalPoll = std::chrono::milliseconds(50);

// Raises the pending KeyboardInterrupt, noting how many of the values were done.
[[noreturn]] void raise_interrupt(py::ssize_t finished, py::ssize_t count) {
  py::error_already_set interrupt;
  if (py::hasattr(interrupt.value(), "add_note")) {
    interrupt.value().attr("add_note")("gcrcrit: interrupted with " + std::to_string(finished) +
                                       " of " + std::to_string(count) + " values computed");
  }
  throw interrupt;
}

// Runs work(point) for every point in [0, count) with the GIL released, on up
// to `threads` worker threads (workers.h).  Blocks are handed out one at a time so that a
// few expensive points do not hold up one thread while the others idle.  The
// calling thread meanwhile takes the GIL every kSignalPoll to let Python run
// its signal handlers (only the main thread can), so that Ctrl-C stops the
// scan: the workers take no more points, the evaluations in progress stop
// through their Cancellation, and the KeyboardInterrupt is raised here.  A
// single point runs on a worker too, for the same reason.  work(point) returns
// whether it finished the point.  The first exception of a worker stops the
// others and is rethrown here.  When the system refuses every worker thread
// the calling thread computes the points itself, without interrupts; when it
// refuses some, the threads made share the points.
template <typename Work>
void for_each_point(py::ssize_t count, int threads, const Work& work) {
  if (count == 0) return;
  const py::ssize_t workers = std::clamp<py::ssize_t>(threads, 1, count);
  const py::ssize_t block = std::clamp<py::ssize_t>(count / (8 * workers), 1, 64);
  std::atomic<py::ssize_t> next{0};
  std::atomic<py::ssize_t> finished{0};
  std::atomic<bool> stop{false};
  gcrcrit::Cancellation cancellation;
  std::exception_ptr failure;
  std::mutex lock;
  std::condition_variable done;
  py::ssize_t running = 0;
  const auto fail = [&](std::exception_ptr error) {
    if (!failure) failure = error;
    stop.store(true);
  };
  const auto compute = [&] {
    const gcrcrit::CancellationScope obeyed(cancellation);
    for (py::ssize_t begin = next.fetch_add(block); begin < count && !stop.load();
         begin = next.fetch_add(block)) {
      const py::ssize_t end = std::min(begin + block, count);
      for (py::ssize_t point = begin; point < end && !stop.load(); ++point) {
        if (work(point)) finished.fetch_add(1, std::memory_order_relaxed);
      }
    }
  };
  const auto share = [&] {
    try {
      compute();
    } catch (...) {
      const std::lock_guard<std::mutex> guard(lock);
      fail(std::current_exception());
    }
    const std::lock_guard<std::mutex> guard(lock);
    if (--running == 0) done.notify_all();
  };

  const std::function<void()> job = share;
  bool interrupted = false;
  std::vector<gcrcrit::python::Worker*> pool;
  pool.reserve(static_cast<std::size_t>(workers));
  {
    const py::gil_scoped_release unlocked;
    std::unique_lock<std::mutex> guard(lock);
    for (py::ssize_t worker = 0; worker < workers; ++worker) {
      gcrcrit::python::Worker* thread = gcrcrit::python::take_worker();
      if (thread == nullptr) break;
      pool.push_back(thread);
      ++running;
      gcrcrit::python::start_job(thread, job);
    }
    if (pool.empty()) {
      ++running;
      guard.unlock();
      share();
      guard.lock();
    }
    while (!done.wait_for(guard, kSignalPoll, [&] { return running == 0; })) {
      if (interrupted) continue;
      guard.unlock();
      {
        const py::gil_scoped_acquire locked;
        interrupted = PyErr_CheckSignals() != 0;
      }
      guard.lock();
      if (interrupted) {
        stop.store(true);
        cancellation.cancel();
      }
    }
  }
  for (gcrcrit::python::Worker* thread : pool) gcrcrit::python::give_back(thread);
  if (interrupted) raise_interrupt(finished.load(), count);
  if (failure) std::rethrow_exception(failure);
}

py::tuple evaluate(Quantity quantity, const FlatArray<int>& s, const FlatArray<double>& m,
                   const FlatArray<double>& n, const FlatArray<double>& x, py::ssize_t count,
                   int threads, bool with_bounds) {
  const Parameters parameters = broadcast_parameters(s, m, n, count);
  const Operand<double> argument(x, count, "x");
  py::array_t<double> value(count);
  py::array_t<std::uint8_t> status(count);
  py::array_t<double> lower(with_bounds ? count : 0);
  py::array_t<double> upper(with_bounds ? count : 0);
  const Results results{value.mutable_data(), with_bounds ? lower.mutable_data() : nullptr,
                        with_bounds ? upper.mutable_data() : nullptr, status.mutable_data()};
  const auto work = [&](py::ssize_t point) {
    return evaluate_point(quantity, parameters, argument, point, results);
  };
  // A single point at or beyond the ends of the support, or of [0, 1] for a
  // level, needs no evaluation: no worker is woken for it.
  if (count == 1 && !(argument[0] > 0.0 && argument[0] < 1.0)) {
    work(0);
  } else {
    for_each_point(count, threads, work);
  }
  if (with_bounds) return py::make_tuple(value, lower, upper, status);
  return py::make_tuple(value, status);
}

// Raises ValueError, naming the parameter, at the first invalid point.
void validate(const FlatArray<int>& s, const FlatArray<double>& m, const FlatArray<double>& n,
              py::ssize_t count) {
  const Parameters parameters = broadcast_parameters(s, m, n, count);
  for (py::ssize_t point = 0; point < count; ++point) {
    static_cast<void>(
        gcrcrit::LargestRoot(parameters.s[point], parameters.m[point], parameters.n[point]));
  }
}

std::tuple<int, double, double> parameters_of(const gcrcrit::LargestRoot& root) {
  return {root.s(), root.m(), root.n()};
}

}  // namespace

PYBIND11_MODULE(_core, module) {
  module.doc() = "Array kernels of the certified largest-root distribution.";
  gcrcrit::run::install_allocation_failure_hooks([] { throw std::bad_alloc(); });
  gcrcrit::run::bound_allocation_arenas();

  py::enum_<Quantity>(module, "Quantity")
      .value("cdf", Quantity::kCdf)
      .value("sf", Quantity::kSf)
      .value("logcdf", Quantity::kLogCdf)
      .value("logsf", Quantity::kLogSf)
      .value("pdf", Quantity::kPdf)
      .value("logpdf", Quantity::kLogPdf)
      .value("ppf", Quantity::kQuantile)
      .value("isf", Quantity::kUpperQuantile);
  module.attr("CERTIFIED") = static_cast<int>(gcrcrit::Status::kCertified);
  module.attr("OUTSIDE_DOMAIN") = static_cast<int>(kOutsideDomain);

  module.def("evaluate", &evaluate, py::arg("quantity"), py::arg("s"), py::arg("m"), py::arg("n"),
             py::arg("x"), py::arg("count"), py::arg("threads"), py::arg("with_bounds") = false);
  module.def("set_evaluation_threads", &gcrcrit::set_evaluation_threads, py::arg("count"));
  module.def("evaluation_threads", &gcrcrit::evaluation_threads);
  module.attr("MAXIMUM_EVALUATION_THREADS") = gcrcrit::kMaximumEvaluationThreads;
  module.def("validate", &validate, py::arg("s"), py::arg("m"), py::arg("n"), py::arg("count"));
  module.def(
      "describe",
      [](int status) { return gcrcrit::describe(static_cast<gcrcrit::Status>(status)); },
      py::arg("status"));
  module.def(
      "from_design",
      [](std::int64_t p, std::int64_t q, std::int64_t e) {
        return parameters_of(gcrcrit::LargestRoot::from_design(p, q, e));
      },
      py::arg("p"), py::arg("q"), py::arg("e"));
  module.def(
      "from_cca",
      [](std::int64_t p, std::int64_t q, std::int64_t observations) {
        return parameters_of(gcrcrit::LargestRoot::from_cca(p, q, observations));
      },
      py::arg("p"), py::arg("q"), py::arg("observations"));
  module.def("theta_from_lambda", &gcrcrit::theta_from_lambda, py::arg("lambda_"),
             R"doc(The largest root theta = lambda / (1 + lambda) of an eigenvalue lambda of E^-1 H.

Parameters
----------
lambda_ : float
    An eigenvalue of E^-1 H, lambda >= 0 ("Roy's greatest root" as
    statsmodels and SAS print it).

Returns
-------
float
    theta, in [0, 1).

Raises
------
ValueError
    For lambda below 0 or not a number.
)doc");
  module.def("lambda_from_theta", &gcrcrit::lambda_from_theta, py::arg("theta"),
             R"doc(The eigenvalue lambda = theta / (1 - theta) of E^-1 H for a largest root theta.

Parameters
----------
theta : float
    An eigenvalue of (H + E)^-1 H, 0 <= theta < 1.

Returns
-------
float
    lambda >= 0.

Raises
------
ValueError
    For theta outside [0, 1).
)doc");
  module.def("version", &gcrcrit::version);
}
