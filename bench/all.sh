#!/usr/bin/env bash
# Every speed and memory goal of the project in one run, each as a ratio
# against its counterpart on the same input in the same run:
# - the core (reading, errors, writing, whole calculations, the driver's error
#   answers) in instructions under callgrind, and writing in time;
# - the driver's batch memory and processor time beside jq;
# - the Qt program's start beside a minimal Qt window, in time and
#   instructions;
# - the Windows program's start under wine beside a plain Win32 window with
#   the same controls, in time, instructions and placements.
#   bench/all.sh BUILD_DIR [ROUNDS]
# BUILD_DIR is a native build with benches (scripts/lib/check.sh builds them);
# ROUNDS (default 11) is how many turn-about rounds each start timing takes.
# Exit status 1 when any part reports a ratio above its goal or fails.
set -uo pipefail
build=${1:?usage: all.sh BUILD_DIR [ROUNDS]}
rounds=${2:-11}
here=$(cd "$(dirname "$0")" && pwd)
status=0

# part TITLE COMMAND...: runs one part under its title; a part that fails or
# reports a ratio above its goal makes the whole run fail.
part() {
  local title=$1
  shift
  printf '\n== %s\n' "$title"
  local out
  out=$(mktemp)
  "$@" 2>&1 | tee "$out"
  local rc=${PIPESTATUS[0]}
  if [ "$rc" -ne 0 ] || grep -q 'ABOVE GOAL' "$out"; then
    echo "-- $title: not met or failed (exit $rc)"
    status=1
  fi
  rm -f "$out"
}

part "core, instructions" bash "$here/core_icount.sh" "$build"
# Writing's goal holds in time as well: a few repetitions of those rows only.
part "writing, time" "$build/bench/core_bench" \
  '--benchmark_filter=^format/(100|1e15|1e16)/(ours|snprintf)$' --benchmark_min_time=0.2
part "driver batch, time and peak memory" bash "$here/batch.sh" "$build"
part "Qt program start, time" bash "$here/startup.sh" "$build" "$rounds"
part "Qt program start, instructions" bash "$here/startup.sh" --instructions "$build"
part "Windows program start under wine" bash "$here/windows_start.sh" "$build" "$rounds"
exit "$status"
