#!/usr/bin/env bash
# Installs what is missing, builds the calculator and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" run
cmake -S "$root" -B "$root/build-run" -DCMAKE_BUILD_TYPE=Release \
  -DREACTANCE_BUILD_TESTS=OFF -DREACTANCE_BUILD_BENCH=OFF -DREACTANCE_BUILD_FUZZ=OFF >/dev/null
cmake --build "$root/build-run" -j"$(nproc)"
if [ -x "$root/build-run/ui/reactance" ]; then
  exec "$root/build-run/ui/reactance"
fi
# Without the window (no Qt), the headless driver shows the calculations work.
exec "$root/build-run/cli/reactance-cli" --help
