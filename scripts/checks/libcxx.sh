#!/usr/bin/env bash
# The core, the driver and their tests built with clang and LLVM's C++ library
# (libc++) instead of GCC's, with GoogleTest built from its sources against it:
# the exact results must not depend on the standard library either.
set -euo pipefail
# shellcheck source=../lib/check.sh
. "$(dirname "$0")/../lib/check.sh"

gtest_source=/usr/src/googletest
[ -f "$gtest_source/CMakeLists.txt" ] || skip "$gtest_source missing (package googletest)"
require clang++ clang

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf '#include <string>\nint main() { return std::string("x").size() == 1 ? 0 : 1; }\n' >"$probe/probe.cpp"
if ! clang++ -stdlib=libc++ "$probe/probe.cpp" -o "$probe/probe" 2>"$probe/log" || ! "$probe/probe"; then
  skip "clang++ -stdlib=libc++ cannot build and run a program (packages libc++-14-dev, libc++abi-14-dev): $(head -n 3 "$probe/log")"
fi

build="$main_build-libcxx"
build_variant "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DREACTANCE_BUILD_UI=OFF -DREACTANCE_BUILD_BENCH=OFF \
  -DREACTANCE_BUILD_FUZZ=OFF -DREACTANCE_BUILD_TESTS=ON -DREACTANCE_GTEST_SOURCE="$gtest_source"

# Make sure the tests really use libc++ before trusting them.
for binary in "$build/tests/core/core_tests" "$build/cli/reactance-cli"; do
  ldd "$binary" >"$probe/libraries"
  grep -q 'libc++\.so' "$probe/libraries" || fail "$binary is not linked with libc++"
  if grep -q 'libstdc++' "$probe/libraries"; then fail "$binary is linked with libstdc++ too"; fi
done
(cd "$build" && ctest --output-on-failure -j"$(nproc)")
