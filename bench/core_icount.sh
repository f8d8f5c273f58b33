#!/usr/bin/env bash
# Instruction counts of the core benchmarks under callgrind, as ratios against
# the C library on the same inputs (reading, errors included, writing, whole
# calculations) and of the driver's error answers against its valid ones. They
# do not move with the machine's load, unlike the timings of core_bench itself.
# Exit status 1 when a ratio is above its goal. Usage: bench/core_icount.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: core_icount.sh BUILD_DIR}"
bench="$build/bench/core_bench"
if ! command -v valgrind >/dev/null; then
  echo "core_icount: valgrind is missing (package valgrind)" >&2
  exit 2
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/cg.out" "$bench" --icount 2>"$out/log" ||
  { cat "$out/log" >&2; exit 2; }
"$bench" --icount-report "$out"/cg.out.*
