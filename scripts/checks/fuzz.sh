#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ as libFuzzer programs with clang and runs each
# for a bounded time (REACTANCE_FUZZ_SECONDS, 60 by default) from its corpus.
# (Every build replays the corpus itself; this looks for new inputs.) Needs
# clang. $1 is the main build directory; ours sits beside it.
set -euo pipefail
# shellcheck source=../lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
build="$main_build-fuzz"
seconds=${REACTANCE_FUZZ_SECONDS:-60}

require clang++ clang

build_variant "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREACTANCE_LIBFUZZER=ON \
  -DREACTANCE_BUILD_UI=OFF -DREACTANCE_BUILD_TESTS=OFF -DREACTANCE_BUILD_BENCH=OFF

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shopt -s nullglob
programs=("$build"/fuzz/fuzz_*)
[ ${#programs[@]} -gt 0 ] || fail "no fuzz programs in $build/fuzz"
for program in "${programs[@]}"; do
  target=${program##*/fuzz_}
  mkdir -p "$work/$target" "$work/$target-crashes"
  say "$target for ${seconds}s"
  if ! "$program" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$work/$target-crashes/" "$work/$target" "$root/fuzz/corpus/$target" \
      >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log"
    for crash in "$work/$target-crashes"/*; do
      say "crashing input (base64; keep it in fuzz/corpus/$target/): $(base64 -w0 "$crash")"
    done
    fail "$target"
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$work/$target.log" || true
done
