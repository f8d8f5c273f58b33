# Shared by every script in scripts/checks/: source it first.
#
# A check ends in one of three ways, which scripts/test.sh counts:
#   exit 0               passed;
#   skip "reason"        could not run here (exit 77); under CI=true test.sh
#                        counts it as a failure, so a green CI means it ran;
#   fail "reason"        failed (exit 1), as does any failing command.
set -euo pipefail

# The repository's root and the check's own name, for messages.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
check_name=$(basename "$0" .sh)
readonly check_skipped=77

say() { echo "$check_name: $*"; }
fail() {
  echo "$check_name: FAILED: $*" >&2
  exit 1
}
skip() {
  echo "$check_name: SKIPPED: $*" >&2
  exit "$check_skipped"
}

# require COMMAND PACKAGE: skips the check when COMMAND is not installed.
require() {
  command -v "$1" >/dev/null 2>&1 || skip "$1 not found (package $2)"
}

# build_variant DIR [CMAKE_ARGS...]: configures and builds one variant of the
# project, warning-free, in DIR. Later arguments override the defaults.
build_variant() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DREACTANCE_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

# The main build directory is the first argument; variants sit beside it.
main_build=${1:-$root/build-test}
