#!/usr/bin/env bash
# The R check as an optional part of the build: required (ON), a configure
# that cannot run R stops and says so; by default (AUTO) it is left out with a
# note, and an R that turns up at a later configure of the same build folder
# is taken up, its check registered with the suite.
#   optional_components_test.sh SOURCE_DIR CXX_COMPILER
set -uo pipefail
source_dir=$1
compiler=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  printf 'FAIL %s\n%s\n' "$1" "$2"; failures=$((failures + 1))
}

configure() {  # configure FOLDER OPTION...
  local folder=$1
  shift
  cmake -S "$source_dir" -B "$work/$folder" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
    -DGCRCRIT_PYTHON=OFF "$@" >"$work/$folder.log" 2>&1
}

no_r=-DGCRCRIT_R_COMMAND=$work/no-such-R

if configure required -DGCRCRIT_BUILD_TESTS=OFF -DGCRCRIT_R=ON "$no_r"; then
  fail "R required but not there: the configure went on" "$(cat "$work/required.log")"
elif ! grep -q "GCRCRIT_R is ON, but" "$work/required.log"; then
  fail "R required but not there: no reason given" "$(cat "$work/required.log")"
fi

if ! configure later -DGCRCRIT_BUILD_TESTS=ON "$no_r"; then
  fail "R not there: the configure failed" "$(cat "$work/later.log")"
elif ! grep -q "R package check: off" "$work/later.log"; then
  fail "R not there: left out without a note" "$(cat "$work/later.log")"
fi
# R installed since: the same folder configured again finds it.
if ! configure later -UGCRCRIT_R_COMMAND; then
  fail "R there now: the configure failed" "$(cat "$work/later.log")"
else
  # The list is read whole before it is searched: grep -q on a pipe would end
  # at the first match and ctest, still writing, would die of SIGPIPE, which
  # pipefail reports as a failure.
  suite=$(ctest --test-dir "$work/later" -N)
  if ! grep -q " r\.check$" <<<"$suite"; then
    fail "R there now: its check is not in the suite" "$suite"
  fi
fi
exit $((failures != 0))
