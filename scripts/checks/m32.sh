#!/usr/bin/env bash
# Builds the core, the driver and their tests for 32-bit x86 (-m32, from
# g++-multilib) with GoogleTest built from its sources, and runs them: every
# exact result must be the same on both word sizes. The x87 comparison runs
# here too, as long double is the x87 format on i386 as well.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${1:-$root/build-test}-m32"
gtest_source=/usr/src/googletest

if [ ! -f "$gtest_source/CMakeLists.txt" ]; then
  echo "m32: $gtest_source missing (package googletest)" >&2
  exit 1
fi

# Some kernels cannot run i386 programs (no IA-32 emulation); qemu's user-mode
# emulator runs them there, x87 unit included.
emulator=()
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'int main() { return 0; }\n' >"$probe/probe.cpp"
g++ -m32 "$probe/probe.cpp" -o "$probe/probe"
if ! "$probe/probe" 2>/dev/null; then
  if ! command -v qemu-i386 >/dev/null; then
    echo "m32: this kernel cannot run 32-bit programs and qemu-i386 is missing (package qemu-user)" >&2
    exit 1
  fi
  echo "m32: running the 32-bit tests under qemu-i386"
  emulator=(-DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v qemu-i386)")
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREACTANCE_WERROR=ON \
  -DCMAKE_CXX_FLAGS=-m32 -DCMAKE_C_FLAGS=-m32 -DCMAKE_EXE_LINKER_FLAGS=-m32 -DCMAKE_SHARED_LINKER_FLAGS=-m32 \
  -DREACTANCE_BUILD_UI=OFF -DREACTANCE_BUILD_BENCH=OFF -DREACTANCE_BUILD_TESTS=ON \
  -DREACTANCE_GTEST_SOURCE="$gtest_source" "${emulator[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"

# Make sure the binaries really are 32-bit before trusting their results.
for binary in "$build"/tests/core/core_tests; do
  head -c 5 "$binary" | od -An -tx1 | grep -q ' 7f 45 4c 46 01' ||
    { echo "m32: $binary is not a 32-bit ELF file" >&2; exit 1; }
done
(cd "$build" && ctest --output-on-failure -j"$(nproc)")
