#!/usr/bin/python3
"""Signals during a subcommand take their default action, as for any command a
script runs: the run ends by the signal (status 128 + signal in a shell), and
the values finished before it are in the output, nothing else.  A signal
ignored at the start stays ignored and the run goes on.

Each signal comes once the first value has been written, with the next value
in progress (running_batch.py), and with one job, where a finished value would
otherwise wait in the output buffer while the next one computes.

Usage: interrupts.py PROGRAM
"""
import signal
import sys

import running_batch

SIGNALS = [signal.SIGINT, signal.SIGQUIT, signal.SIGHUP, signal.SIGTERM]


def ignoring(signal_number):
    return lambda: signal.signal(signal_number, signal.SIG_IGN)


def check(failures, name, child, first, expected_status):
    rest, error = running_batch.finish(child)
    if child.returncode != expected_status or first != running_batch.FIRST_ROW or error:
        failures.append(f"{name}: status {child.returncode}, first row {first!r}, "
                        f"then {rest[:80]!r}, error {error!r}")


def main():
    program = sys.argv[1]
    failures = []
    for signal_number in SIGNALS:
        child, first = running_batch.start(program, "--jobs", "1")
        child.send_signal(signal_number)
        check(failures, signal_number.name, child, first, -signal_number)
    # Ignored by whoever started it (nohup): the SIGINT is dropped, so the
    # SIGTERM sent after it ends the run.  Had SIGINT been taken, it would have
    # been pending first and ended the run by itself.
    child, first = running_batch.start(program, "--jobs", "1",
                                       preexec_fn=ignoring(signal.SIGINT))
    child.send_signal(signal.SIGINT)
    child.send_signal(signal.SIGTERM)
    check(failures, "ignored SIGINT", child, first, -signal.SIGTERM)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
