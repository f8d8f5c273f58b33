#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang and runs each for a bounded
# time (REACTANCE_FUZZ_SECONDS, 60 by default) from the seed corpus. Needs
# clang. $1 is the main build directory; ours sits beside it.
set -euo pipefail
# shellcheck source=../lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
build="$main_build-fuzz"
seconds=${REACTANCE_FUZZ_SECONDS:-60}

require clang++ clang

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DREACTANCE_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in parse_number_text calculations; do
  mkdir -p "$work/$target" "$work/$target-crashes"
  say "$target for ${seconds}s"
  if ! "$build/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$work/$target-crashes/" "$work/$target" "$root/fuzz/corpus/$target" \
      >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    for crash in "$work/$target-crashes"/*; do
      [ -e "$crash" ] && say "crashing input (base64): $(base64 -w0 "$crash")"
    done
    fail "$target"
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$work/$target.log" || true
done
