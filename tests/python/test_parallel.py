"""The same values from Python threads, a multiprocessing pool, a Dask cluster and
evaluations shared among threads; Ctrl-C."""

import logging
import multiprocessing
import os
import pickle
import re
import resource
import signal
import subprocess
import sys
import threading

import numpy as np
import pytest

import gcrcrit

# A scan of p-values: one design, observed largest roots over the support.
ROOT = gcrcrit.largest_root.from_design(4, 3, 60)
CERTIFIED_FIELDS = gcrcrit.Certified._fields
THETAS = np.linspace(0.001, 0.6, 48)


@pytest.fixture(scope="module")
def in_process():
    return ROOT.sf(THETAS)


def test_eight_python_threads_get_the_same_values(in_process):
    results = [None] * 8

    def scan(slot):
        results[slot] = ROOT.sf(THETAS)

    threads = [threading.Thread(target=scan, args=(slot,)) for slot in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for result in results:
        np.testing.assert_array_equal(result, in_process)


def test_one_kernel_thread_gives_the_values_of_many(in_process):
    try:
        gcrcrit.set_num_threads(1)
        np.testing.assert_array_equal(ROOT.sf(THETAS), in_process)
    finally:
        gcrcrit.set_num_threads(None)


@pytest.fixture
def evaluation_threads():
    yield gcrcrit.set_evaluation_threads
    gcrcrit.set_evaluation_threads(None)


def test_evaluations_shared_among_threads_give_the_same_bits(evaluation_threads):
    # 48 roots, the fewest whose evaluations are shared, and an odd count;
    # one point, and an array whose kernel threads each share their points.
    root = gcrcrit.largest_root([48, 61], [0.0, 2.5], [30.0, 200.0])
    thetas = np.array([[0.8], [0.9], [0.97]])
    assert gcrcrit.get_evaluation_threads() == 1
    one = root.certified("sf", thetas), root.certified("isf", 0.05)
    evaluation_threads(4)
    assert gcrcrit.get_evaluation_threads() == 4
    for mine, theirs in zip(one, (root.certified("sf", thetas), root.certified("isf", 0.05))):
        for field in CERTIFIED_FIELDS:
            np.testing.assert_array_equal(getattr(mine, field), getattr(theirs, field))


def test_a_refused_evaluation_thread_count_changes_nothing(evaluation_threads):
    evaluation_threads(3)
    with pytest.raises(ValueError, match="count must be from 1 to 64, got 0"):
        evaluation_threads(0)
    assert gcrcrit.get_evaluation_threads() == 3
    evaluation_threads(None)
    assert gcrcrit.get_evaluation_threads() == 1


def test_a_pickled_distribution_gives_the_same_values(in_process):
    copy = pickle.loads(pickle.dumps(gcrcrit.largest_root([1, 4], [0.5, 2.0], 30)))
    assert repr(copy) == "largest_root(s=[1, 4], m=[0.5, 2.0], n=30.0)"
    np.testing.assert_array_equal(pickle.loads(pickle.dumps(ROOT)).sf(THETAS), in_process)


def test_a_multiprocessing_pool_gives_the_same_values(in_process):
    # Spawned workers start from a fresh interpreter: the distribution travels
    # pickled, with the bound method that each worker calls.
    with multiprocessing.get_context("spawn").Pool(2) as pool:
        chunks = pool.map(ROOT.sf, np.array_split(THETAS, 4))
    np.testing.assert_array_equal(np.concatenate(chunks), in_process)


@pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")
def test_a_dask_cluster_gives_the_same_values(in_process):
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, silence_logs=logging.ERROR) as cluster:
        with distributed.Client(cluster) as client:
            futures = client.map(ROOT.sf, np.array_split(THETAS, 4))
            chunks = client.gather(futures)
    np.testing.assert_array_equal(np.concatenate(chunks), in_process)


# A child that announces when the kernel has begun: the batch's threads are
# named, and appear once a call hands its points to them.  Then the parent
# interrupts it, as Ctrl-C at a terminal does.
INTERRUPTED = """
import os, sys, threading
import numpy as np
import gcrcrit

def kernel_started():
    names = []
    for task in os.listdir("/proc/self/task"):
        try:
            with open(f"/proc/self/task/{task}/comm") as comm:
                names.append(comm.read().strip())
        except OSError:
            pass  # a thread that has just ended
    return "gcrcrit-batch" in names

def announce():
    while not kernel_started():
        pass
    print("computing", flush=True)

threading.Thread(target=announce, daemon=True).start()
root = gcrcrit.largest_root(*eval(sys.argv[1]))
try:
    root.isf(eval(sys.argv[2]))
    print("finished")
except KeyboardInterrupt as interrupt:
    print(*interrupt.__notes__)
print(repr(gcrcrit.largest_root(3, 1, 10).cdf(0.5)))
"""


@pytest.mark.skipif(not os.path.isdir("/proc/self/task"), reason="needs Linux's /proc")
@pytest.mark.parametrize(
    "parameters, levels, values",
    [
        ("(150, 1e4, 1e6)", "0.05", 1),                                # one value of a second
        ("(30, 5, 200)", "np.linspace(1e-6, 0.5, 20_000)", 20_000),   # a minute on one core
    ],
    ids=["one slow value", "a long scan"],
)
def test_ctrl_c_stops_the_values_in_progress(parameters, levels, values):
    # In a process of its own, since the interrupt goes to the whole process.
    child = subprocess.Popen([sys.executable, "-c", INTERRUPTED, parameters, levels],
                             stdout=subprocess.PIPE, text=True)
    assert child.stdout.readline() == "computing\n"
    child.send_signal(signal.SIGINT)
    note, after = child.communicate()[0].splitlines()
    assert child.returncode == 0
    done, total = re.fullmatch(r"gcrcrit: interrupted with (\d+) of (\d+) values computed",
                               note).groups()
    # The values in progress stopped too: a single one is not finished.
    assert int(done) < int(total) == values
    assert float(after) == gcrcrit.largest_root(3, 1, 10).cdf(0.5)


REFUSED_THREADS = """
import resource, sys
import numpy as np
import gcrcrit
root = gcrcrit.largest_root.from_design(4, 3, 60)
thetas = np.linspace(0.001, 0.6, 48)
gcrcrit.set_num_threads(8)
in_use = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (in_use + int(sys.argv[1]), resource.RLIM_INFINITY))
print(" ".join(repr(value) for value in root.sf(thetas)))
"""


def _thread_stack_size():
    soft, _ = resource.getrlimit(resource.RLIMIT_STACK)
    return 32 << 20 if soft == resource.RLIM_INFINITY else soft


@pytest.mark.parametrize("stacks", [0.25, 2.5], ids=["no thread", "two threads"])
def test_threads_the_system_refuses_leave_the_same_values(in_process, stacks):
    # Under a limit of the address space that leaves room for the stacks of
    # fewer threads than asked for, the threads made (or the calling thread
    # alone) compute every point.  One malloc arena for all threads, since an
    # arena of their own does not fit under the limit.
    headroom = int(stacks * _thread_stack_size())
    answer = subprocess.run([sys.executable, "-c", REFUSED_THREADS, str(headroom)],
                            env=dict(os.environ, MALLOC_ARENA_MAX="1"), capture_output=True,
                            text=True, timeout=60)
    assert answer.returncode == 0, answer.stderr
    np.testing.assert_array_equal([float(word) for word in answer.stdout.split()], in_process)


OUT_OF_MEMORY = """
import resource, sys
import numpy as np
import gcrcrit
root = gcrcrit.largest_root(150, 0.5, 20)   # eliminations of order 150, megabytes each
points = np.linspace(0.05, 0.95, 64)
threads, headroom = int(sys.argv[1]), int(sys.argv[2])
gcrcrit.set_num_threads(threads)
in_use = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
_, hard = resource.getrlimit(resource.RLIMIT_AS)
try:
    resource.setrlimit(resource.RLIMIT_AS, (in_use + headroom, hard))
except (ValueError, OSError):
    sys.exit(77)
try:
    root.sf(points)
    print("computed")
except MemoryError:
    print("MemoryError")
resource.setrlimit(resource.RLIMIT_AS, (hard, hard))
print(repr(gcrcrit.largest_root(3, 1, 10).sf(0.41)))
"""


@pytest.mark.parametrize("threads", [1, 4], ids=["one worker", "four workers"])
def test_memory_exhausted_in_the_engine_raises_memory_error(threads):
    # Room for the workers' stacks and a little more, not for their
    # eliminations: the allocation that fails is Arb's or GMP's, in a worker.
    # Afterwards, with the limit lifted, the module computes as before.
    headroom = threads * _thread_stack_size() + (2 << 20)
    answer = subprocess.run([sys.executable, "-c", OUT_OF_MEMORY, str(threads), str(headroom)],
                            env=dict(os.environ, MALLOC_ARENA_MAX="1"), capture_output=True,
                            text=True)
    if answer.returncode == 77:
        pytest.skip("the address space cannot be limited here")
    assert answer.returncode == 0, answer.stderr
    outcome, after = answer.stdout.split()
    assert outcome == "MemoryError"
    assert float(after) == gcrcrit.largest_root(3, 1, 10).sf(0.41)
