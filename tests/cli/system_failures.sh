#!/bin/sh
# Failures of the system under a subcommand: a full disk, memory exhausted, no
# more threads.  Each is reported once, with the error of the system call that
# failed, or the run carries on where it can.
#   system_failures.sh PROGRAM [memory]
# With "memory", also runs the program under a limit of its address space (not
# possible under AddressSanitizer, which reserves terabytes of it).
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "$1"; failures=$((failures + 1))
}

# The help text alone fills the buffer: the failed write's error is the one told.
"$program" critical --help >/dev/full 2>"$work/err"
status=$?
[ $status -eq 74 ] || fail "help on a full disk: status $status"
[ "$(cat "$work/err")" = "gcrcrit: critical: error writing standard output: No space left on device" ] ||
  fail "help on a full disk: standard error was: $(cat "$work/err")"

if [ "$2" = memory ]; then
  # No room for a second thread's stack: the values come from the threads made.
  "$program" critical --jobs 2 --s 2 --m 0 --n 1 0.05 0.01 >"$work/expected"
  (ulimit -v 30000 && "$program" critical --jobs 2 --s 2 --m 0 --n 1 0.05 0.01 \
    >"$work/out" 2>"$work/err")
  status=$?
  [ $status -eq 0 ] || fail "no threads to spare: status $status"
  cmp -s "$work/expected" "$work/out" || fail "no threads to spare: standard output was: $(cat "$work/out")"
  [ ! -s "$work/err" ] || fail "no threads to spare: standard error was: $(cat "$work/err")"

  # A thread a processor under a limit of the address space, as batch queues
  # set it: the allocator's arenas (64 MB of address space each) are bounded,
  # so that sixteen workers fit where each needs a few megabytes.
  table="table --jobs 16 --s 2:5 --m 0:4 --n 1:20 --alpha 0.05"
  if (ulimit -v 400000) 2>/dev/null; then
    "$program" $table >"$work/expected"
    (ulimit -v 400000 && "$program" $table >"$work/out" 2>"$work/err")
    status=$?
    [ $status -eq 0 ] || fail "sixteen jobs in 400 MB: status $status, $(cat "$work/err")"
    cmp -s "$work/expected" "$work/out" || fail "sixteen jobs in 400 MB: other output"
  else
    echo "skipped sixteen jobs in 400 MB: the limit cannot be set"
  fi

  # Two workers that together need more memory than the limit leaves: one line,
  # one status, however they meet it.  Whether both are at their peak at once
  # depends on how they are scheduled (with the allocator's arenas bounded,
  # one after the other can fit), so a run that completes is right too, with
  # its values and nothing on standard error; the runs are repeated to meet
  # both.  Memory runs out in the C libraries (their allocation hook's line)
  # or in the program's own allocations (the subcommand's line).
  "$program" critical --jobs 1 --s 150 --m 100 --n 1000 0.05 0.01 >"$work/expected"
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    (ulimit -v 40000 && "$program" critical --jobs 2 --s 150 --m 100 --n 1000 0.05 0.01 \
      >"$work/out" 2>"$work/err")
    status=$?
    case "$status:$(cat "$work/err")" in
      "71:gcrcrit: out of memory" | "71:gcrcrit: critical: out of memory") ;;
      0:) cmp -s "$work/expected" "$work/out" ;;
      *) false ;;
    esac ||
      { fail "out of memory: status $status, standard error: $(cat "$work/err")"; break; }
  done
fi

exit $((failures != 0))
