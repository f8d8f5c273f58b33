#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang and runs each for a bounded
# time (REACTANCE_FUZZ_SECONDS, 60 by default) from the seed corpus. Skipped
# where clang is missing. $1 is the main build directory; ours sits beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${1:-$root/build-test}-fuzz"
seconds=${REACTANCE_FUZZ_SECONDS:-60}

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DREACTANCE_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in parse_number_text calculations batch_line; do
  mkdir -p "$work/$target" "$work/$target-crashes"
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$work/$target-crashes/" "$work/$target" "$root/fuzz/corpus/$target" \
      >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    for crash in "$work/$target-crashes"/*; do
      [ -e "$crash" ] && echo "fuzz: crashing input (base64): $(base64 -w0 "$crash")"
    done
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$work/$target.log" || true
done
