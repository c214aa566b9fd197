#!/usr/bin/python3
"""The default job count is the number of processors the program may run on
(its CPU affinity mask, as taskset and batch queues set it), not the
machine's: pinned to one processor a batch runs on the calling thread alone,
pinned to two on two workers besides it.  The threads are counted in
/proc/PID/task once the first row is out (running_batch.py), when every
worker has started and none has run out of values.  Where the mask or the
thread list cannot be read the script skips (status 77).

Usage: cpu_affinity.py PROGRAM
"""
import os
import signal
import sys

import running_batch

SKIPPED = 77


def threads_when_pinned(program, processors):
    child, first = running_batch.start(
        program, preexec_fn=lambda: os.sched_setaffinity(0, processors))
    threads = len(os.listdir(f"/proc/{child.pid}/task"))
    child.send_signal(signal.SIGTERM)
    running_batch.finish(child)
    assert first == running_batch.FIRST_ROW, first
    return threads


def main():
    if not hasattr(os, "sched_setaffinity") or not os.path.isdir("/proc/self/task"):
        print("skipped: no CPU affinity mask or thread list to read")
        return SKIPPED
    program = sys.argv[1]
    processors = sorted(os.sched_getaffinity(0))
    failures = []
    # The main thread alone, and the main thread with two workers.
    cases = [(processors[:1], 1)]
    if len(processors) >= 2:
        cases.append((processors[:2], 3))
    for pinned, expected in cases:
        threads = threads_when_pinned(program, set(pinned))
        if threads != expected:
            failures.append(f"pinned to {pinned}: {threads} threads, expected {expected}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
