"""A subcommand caught at work, for the scripts that act on it while it
computes.

Its batch has a quick first value and then values that take a second or more
each: once the first row has been read the program is computing the second
and is far from its end, whatever the speed of the machine.  A script that
waits for that row, rather than for a time, acts on a running request.
"""
import subprocess

BATCH = b"s,m,n,alpha\n2,0,1,0.05\n" + b"150,100,1000,0.05\n" * 20
FIRST_ROW = b"0.894267\n"


def start(program, *options, **popen_arguments):
    """Starts `critical` on the batch (given on standard input) and returns
    the child and its first row, once that row has come."""
    child = subprocess.Popen([program, "critical", "--input", "-", *options],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, **popen_arguments)
    child.stdin.write(BATCH)  # far below a pipe's capacity: the write cannot block
    child.stdin.close()
    return child, child.stdout.readline()


def finish(child):
    """The rest of the child's standard output and its standard error, once it
    has ended."""
    output = child.stdout.read()
    error = child.stderr.read()
    child.wait()
    return output, error
