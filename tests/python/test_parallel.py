"""The same values from Python threads, a multiprocessing pool, a Dask cluster and
evaluations shared among threads; Ctrl-C."""

import logging
import multiprocessing
import os
import pickle
import resource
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


INTERRUPTED_SCAN = """
import os, signal, threading, time
import numpy as np
import gcrcrit
root = gcrcrit.largest_root(30, 5, 200)
threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT)).start()
start = time.monotonic()
try:
    root.cdf(np.linspace(0.1, 0.9, 200_000))    # an hour's work on one core
except KeyboardInterrupt:
    print(time.monotonic() - start)
print(root.cdf(0.5))
"""


def test_ctrl_c_stops_a_long_scan():
    # In a process of its own, since the interrupt goes to the whole process.
    answer = subprocess.run([sys.executable, "-c", INTERRUPTED_SCAN], capture_output=True,
                            text=True, timeout=60, check=True).stdout.split()
    elapsed, after = float(answer[0]), float(answer[1])
    assert 0.4 <= elapsed < 5.0
    assert after == gcrcrit.largest_root(30, 5, 200).cdf(0.5)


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
