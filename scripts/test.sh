#!/usr/bin/env bash
# Installs what is missing, builds everything warning-free and runs every test:
# the CTest suite, then each extra check in scripts/checks/ (sanitizers, other
# builds, fuzzing, packaging).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" test
build="$root/build-test"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DREACTANCE_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

echo "== formatting"
files=$(cd "$root" && git ls-files '*.cpp' '*.hpp' 2>/dev/null || true)
if [ -n "$files" ]; then
  (cd "$root" && clang-format --dry-run --Werror $files)
fi

echo "== ctest"
(cd "$build" && ctest --output-on-failure -j"$(nproc)")

for check in "$root"/scripts/checks/*.sh; do
  [ -e "$check" ] || continue
  echo "== $(basename "$check")"
  bash "$check" "$build"
done
