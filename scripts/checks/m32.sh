#!/usr/bin/env bash
# Builds the core, the driver and their tests for 32-bit x86 (-m32, from
# g++-multilib) with GoogleTest built from its sources, and runs them: every
# exact result must be the same on both word sizes. The x87 comparison runs
# here too, as long double is the x87 format on i386 as well.
set -euo pipefail
# shellcheck source=../lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
build="$main_build-m32"
gtest_source=/usr/src/googletest

[ -f "$gtest_source/CMakeLists.txt" ] || skip "$gtest_source missing (package googletest)"

# Some kernels cannot run i386 programs (no IA-32 emulation); qemu's user-mode
# emulator runs them there, x87 unit included.
emulator=()
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
# The kernel's asm headers serve both word sizes, but only gcc-multilib links
# them where -m32 looks, and Debian will not install it beside the cross
# compilers; g++-12-multilib and a link of our own do the same.
flags=-m32
if [ ! -e /usr/include/asm ] && [ -d /usr/include/x86_64-linux-gnu/asm ]; then
  mkdir -p "$build/include"
  ln -sfn /usr/include/x86_64-linux-gnu/asm "$build/include/asm"
  flags="-m32 -isystem $build/include"
fi
printf '#include <cerrno>\n#include <string>\nint main() { return errno + std::string().size(); }\n' >"$probe/probe.cpp"
# shellcheck disable=SC2086  # $flags is meant to split
g++ $flags "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null || skip "g++ cannot build for -m32 (package g++-12-multilib)"
if ! "$probe/probe" 2>/dev/null; then
  require qemu-i386 qemu-user
  say "running the 32-bit tests under qemu-i386"
  emulator=(-DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v qemu-i386)")
fi

build_variant "$build" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=-m32 -DCMAKE_SHARED_LINKER_FLAGS=-m32 \
  -DREACTANCE_BUILD_UI=OFF -DREACTANCE_BUILD_BENCH=OFF -DREACTANCE_BUILD_TESTS=ON \
  -DREACTANCE_GTEST_SOURCE="$gtest_source" "${emulator[@]}"

# Make sure the binaries really are 32-bit before trusting their results.
binary="$build/tests/core/core_tests"
head -c 5 "$binary" | od -An -tx1 | grep -q ' 7f 45 4c 46 01' || fail "$binary is not a 32-bit ELF file"
(cd "$build" && ctest --output-on-failure -j"$(nproc)")
