#!/bin/sh
# Checksums of the classic routines' results with g++ and clang++ at -O0 and -O2,
# built straight from the sources (no CMake tree needed).  Run from anywhere:
#   tests/reference/checksum.sh > before.txt   (change the code)
#   tests/reference/checksum.sh > after.txt && diff before.txt after.txt
# Identical output means every result on the grids of classic_values.cpp is
# bit-identical, for both compilers and both optimisation levels.
set -eu
# (-lflint -lgmp: the runtime routes their allocation failures through the
# checked allocators of src/memory.)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sources="$root/tests/reference/classic_values.cpp $root/src/classic/probability/*.cpp $root/src/classic/gcr/*.cpp $root/src/classic/runtime/*.cpp $root/src/memory/*.cpp"
for compiler in g++ clang++; do
  for level in -O0 -O2; do
    # shellcheck disable=SC2086
    $compiler -std=c++20 $level -ffp-contract=off -fno-fast-math -I"$root/src" $sources \
      -lflint -lgmp -o "$work/classic_values"
    echo "== $compiler $level"
    "$work/classic_values" --checksum
  done
done
