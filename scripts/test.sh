#!/usr/bin/env bash
# Installs what is missing, builds everything warning-free and runs every test:
# the CTest suite, then each extra check in scripts/checks/ (sanitizers, other
# builds, fuzzing, packaging).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=lib/check.sh
. "$root/scripts/lib/check.sh"
"$root/scripts/deps.sh" test
build="$root/build-test"

# Built the way the checks build their variants (scripts/lib/check.sh).
build_variant "$build"

echo "== formatting"
# The C++ sources as .clang-format has them; the shell scripts (the sourced
# libraries and CI's entry point included) free of shellcheck's findings.
cd "$root"
mapfile -t sources < <(git ls-files '*.cpp' '*.hpp' 2>/dev/null || true)
if [ ${#sources[@]} -gt 0 ]; then
  clang-format --dry-run --Werror "${sources[@]}"
fi
mapfile -t scripts < <(git ls-files '*.sh' .ci/run 2>/dev/null || true)
if [ ${#scripts[@]} -gt 0 ]; then
  shellcheck "${scripts[@]}"
fi

echo "== ctest"
(cd "$build" && ctest --output-on-failure -j"$(nproc)")

# Each check passes, fails or says it could not run here (exit 77). A skipped
# check fails the run under CI=true: a green CI must mean every check ran.
passed=0
skipped=()
failed=()
for check in "$root"/scripts/checks/*.sh; do
  [ -e "$check" ] || continue
  name=$(basename "$check" .sh)
  echo "== $name"
  status=0
  bash "$check" "$build" || status=$?
  case $status in
    0) passed=$((passed + 1)) ;;
    77) skipped+=("$name") ;;
    *) failed+=("$name") ;;
  esac
done

echo "== checks: $passed passed, ${#skipped[@]} skipped, ${#failed[@]} failed"
[ ${#skipped[@]} -eq 0 ] || echo "skipped: ${skipped[*]}"
[ ${#failed[@]} -eq 0 ] || echo "failed: ${failed[*]}"
if [ ${#failed[@]} -gt 0 ]; then exit 1; fi
if [ ${#skipped[@]} -gt 0 ] && [ "${CI:-}" = true ]; then
  echo "a skipped check fails the run under CI=true"
  exit 1
fi
