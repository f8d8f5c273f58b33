# shellcheck shell=bash
# Shared by every script in scripts/checks/: source it first.
#
# A check ends in one of three ways, which scripts/test.sh counts:
#   exit 0               passed;
#   skip "reason"        could not run here (exit 77); under CI=true test.sh
#                        counts it as a failure, so a green CI means it ran;
#   fail "reason"        failed (exit 1), as does any failing command.
# A check may define on_failure() to show more (logs, screenshots) before
# fail exits.
set -euo pipefail

# The repository's root and the check's own name, for messages.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
check_name=$(basename "$0" .sh)
readonly check_skipped=77

say() { echo "$check_name: $*"; }
fail() {
  echo "$check_name: FAILED: $*" >&2
  if declare -F on_failure >/dev/null; then on_failure || true; fi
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

# configure_variant DIR [CMAKE_ARGS...]: configures one variant of the project,
# warning-free, in DIR. Later arguments override the defaults. ccache, where it
# is installed, keeps a variant's second build cheap; with paths taken relative
# to the root, build folders side by side share its entries.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
configure_variant() {
  local dir=$1
  shift
  local launcher=()
  if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  # A folder configured from another source tree (an older layout) starts afresh.
  local source
  source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$dir/CMakeCache.txt" 2>/dev/null || true)
  if [ -n "$source" ] && [ "$source" != "$root" ]; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  # The tests, benchmarks and fuzz targets are asked for here: a plain
  # configure leaves the last two out.
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DREACTANCE_WERROR=ON \
    -DREACTANCE_BUILD_TESTS=ON -DREACTANCE_BUILD_BENCH=ON -DREACTANCE_BUILD_FUZZ=ON \
    "${launcher[@]}" "$@" >/dev/null
}

# build_variant DIR [CMAKE_ARGS...]: configures and builds one variant of the
# project, warning-free, in DIR. Later arguments override the defaults.
build_variant() {
  configure_variant "$@"
  cmake --build "$1" -j"$(nproc)"
}

# build_setting DIR NAME: a cache entry's value in the build folder DIR.
build_setting() {
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" 2>/dev/null
}

# The main build directory is the first argument; variants sit beside it.
# shellcheck disable=SC2034  # for the scripts that source this file
main_build=${1:-$root/build-test}
