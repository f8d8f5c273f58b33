#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in a
# build directory of its own (beside $1, the main build) and runs the whole
# CTest suite under them, leak checking included.
set -euo pipefail
# shellcheck source=../lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
build="$main_build-asan"

build_variant "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREACTANCE_SANITIZE=ON \
  -DREACTANCE_BUILD_TESTS=ON -DREACTANCE_BUILD_BENCH=OFF

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/checks/lsan.supp:print_suppressions=0"
# The random window session is slower under the sanitizers; a third of its
# usual length still covers every kind of action thousands of times.
export REACTANCE_SESSION_ACTIONS=10000
(cd "$build" && ctest --output-on-failure -j"$(nproc)")
