#!/usr/bin/python3
"""The progress line: shown on a terminal, erased at the end, never in a pipe,
and never mixed into standard output.

GCRCRIT_PROGRESS_DELAY=0 shows the line from the start of the work, so that
it comes however fast the machine computes the table.  Without a
pseudo-terminal the script skips (status 77).

Usage: progress_line.py PROGRAM
"""
import os
import subprocess
import sys

ARGUMENTS = ["table", "--s", "3", "--m", "0:2", "--n", "5:8", "--alpha", "0.05", "--jobs", "1"]
SKIPPED = 77


def open_terminal():
    try:
        import pty
        return pty.openpty()
    except (ImportError, OSError) as error:
        print(f"skipped: no pseudo-terminal ({error})")
        sys.exit(SKIPPED)


def run_with_terminal(command, environment):
    master, slave = open_terminal()
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=slave, env=environment)
    os.close(slave)
    terminal = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the child closed the terminal
            break
        if not chunk:
            break
        terminal += chunk
    output = child.stdout.read()
    child.wait()
    os.close(master)
    return child.returncode, output, terminal.decode()


def main():
    command = [sys.argv[1]] + ARGUMENTS
    environment = dict(os.environ, GCRCRIT_PROGRESS_DELAY="0")
    piped = subprocess.run(command, capture_output=True, env=environment)
    assert piped.returncode == 0 and piped.stderr == b"", piped.stderr
    status, output, terminal = run_with_terminal(command, environment)
    assert status == 0, status
    assert output == piped.stdout, "standard output differs with a terminal"
    assert terminal.startswith("\rgcrcrit: table: ") and " of 12 values" in terminal, terminal
    last = terminal.rsplit("\r", 2)
    assert last[-1] == "" and last[-2].strip() == "", "the line is not erased: %r" % terminal[-80:]


if __name__ == "__main__":
    main()
