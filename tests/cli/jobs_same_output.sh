#!/bin/sh
# The output is the same bytes for every --jobs count, also where jobs left
# without a value of their own share the evaluations of the others (s of some 64
# and more): one value, and a batch of fewer values than jobs whose small
# value finishes first.
#   jobs_same_output.sh PROGRAM
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
printf 's,m,n,alpha\n60,0,50,0.05\n3,1,10,0.01\n64,2.5,200,0.01\n' >"$work/batch.csv"

run() {
  "$program" critical --jobs "$1" --format csv --s 60 --m 0 --n 50 0.05 >"$work/one.$1" &&
    "$program" critical --jobs "$1" --format csv --input "$work/batch.csv" >"$work/batch.$1"
}

run 1 || { echo "--jobs 1: status $?"; exit 1; }
for jobs in 2 4 7; do
  run $jobs || { echo "--jobs $jobs: status $?"; failures=$((failures + 1)); continue; }
  for case in one batch; do
    cmp -s "$work/$case.1" "$work/$case.$jobs" ||
      { echo "--jobs $jobs, $case: $(cat "$work/$case.$jobs")"; failures=$((failures + 1)); }
  done
done
exit $((failures != 0))
