#!/usr/bin/env bash
# Every sensible combination of the build switches configures and builds
# warning-free, and gives exactly the programs and test suites it promises.
# "Everything" is the main build ($1); the others sit beside it. Sources are
# compiled with the main build's flags, so with ccache (which configure_variant
# uses where installed) each variant is mostly cache hits and links.
set -euo pipefail
# shellcheck source=../lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
command -v ccache >/dev/null || say "ccache not installed: every variant compiles from scratch"

# has BUILD PATH... / lacks BUILD PATH...: built files present or absent.
has() {
  local build=$1 path
  shift
  for path in "$@"; do [ -e "$build/$path" ] || fail "${build##*/}: no $path"; done
}
lacks() {
  local build=$1 path
  shift
  for path in "$@"; do [ ! -e "$build/$path" ] || fail "${build##*/}: $path was built"; done
}
# The test names CTest lists, one a line.
tests_of() { (cd "$1" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p'); }

ui=ui/reactance
cli=cli/reactance-cli
bench=bench/core_bench
fuzz=fuzz/replay_calculations

# Everything: the main build, with every switch on.
for switch in CLI UI TESTS BENCH FUZZ; do
  [ "$(build_setting "$main_build" "REACTANCE_BUILD_$switch")" = ON ] ||
    fail "the main build $main_build does not have REACTANCE_BUILD_$switch on"
done
has "$main_build" $ui $cli $bench $fuzz tests/core/core_tests tests/cli/cli_tests

start=$SECONDS
# variant NAME CMAKE_ARGS...: builds one combination into $build.
variant() {
  local name=$1
  shift
  local began=$SECONDS
  build="$main_build-config-$name"
  mkdir -p "$build"
  build_variant "$build" "$@" >"$build/build.log" 2>&1 || { tail -n 40 "$build/build.log"; fail "$name does not build"; }
  say "$name built in $((SECONDS - began))s"
}

variant no-ui -DREACTANCE_BUILD_UI=OFF
has "$build" $cli $bench $fuzz tests/cli/cli_tests
lacks "$build" $ui res tests/ui tests/res bench/startup
tests_of "$build" | grep -q '^cli\.' || fail "no-ui: no driver tests"

variant no-cli -DREACTANCE_BUILD_CLI=OFF
has "$build" $ui $bench $fuzz tests/ui/ui_main_window_tests
lacks "$build" $cli tests/cli

variant core-and-tests -DREACTANCE_BUILD_CLI=OFF -DREACTANCE_BUILD_UI=OFF -DREACTANCE_BUILD_BENCH=OFF \
  -DREACTANCE_BUILD_FUZZ=OFF
has "$build" tests/core/core_tests tests/core_robustness/core_robustness_tests
lacks "$build" $ui $cli bench fuzz tests/cli tests/ui tests/res
! tests_of "$build" | grep -E '^(cli\.|res\.|ui_|fuzz\.)' || fail "core-and-tests: lists the tests above"

variant programs -DREACTANCE_BUILD_TESTS=OFF -DREACTANCE_BUILD_BENCH=OFF -DREACTANCE_BUILD_FUZZ=OFF
has "$build" $ui $cli
lacks "$build" tests bench fuzz

variant core-only -DREACTANCE_BUILD_CLI=OFF -DREACTANCE_BUILD_UI=OFF -DREACTANCE_BUILD_TESTS=OFF \
  -DREACTANCE_BUILD_BENCH=OFF -DREACTANCE_BUILD_FUZZ=OFF
has "$build" core/libreactance_core.a
lacks "$build" $ui $cli tests bench fuzz

# A user's plain configure, with none of the switches the checks set: the
# product and its tests, no benchmarks or fuzz targets. Configured only; the
# variants above build the same parts.
plain="$main_build-config-plain"
rm -rf "$plain"
cmake -S "$root" -B "$plain" >"$plain.log" 2>&1 || { tail -n 20 "$plain.log"; fail "a plain configure fails"; }
for setting in CLI=ON UI=ON TESTS=ON BENCH=OFF FUZZ=OFF WIN32=OFF; do
  [ "$(build_setting "$plain" "REACTANCE_BUILD_${setting%=*}")" = "${setting#*=}" ] ||
    fail "a plain configure does not have REACTANCE_BUILD_$setting"
done
# The Win32 program asked for off Windows stops the configure.
rm -rf "$plain"
if cmake -S "$root" -B "$plain" -DREACTANCE_BUILD_UI=OFF -DREACTANCE_BUILD_WIN32=ON >"$plain.log" 2>&1; then
  fail "REACTANCE_BUILD_WIN32=ON configures off Windows"
fi
grep -q "REACTANCE_BUILD_WIN32 builds for Windows only" "$plain.log" ||
  fail "REACTANCE_BUILD_WIN32=ON off Windows fails without saying why"
rm -rf "$plain" "$plain.log"

say "everything, no-ui, no-cli, core-and-tests, programs, core-only in $((SECONDS - start))s; plain configure"
