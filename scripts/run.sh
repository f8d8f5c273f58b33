#!/usr/bin/env bash
# Installs what is missing, builds the calculator and starts it; with --web,
# the web page.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# --web: the web page instead, built with Emscripten and served on 127.0.0.1
# (any free port; the address is printed). Ctrl+C stops the server.
if [ "${1:-}" = --web ]; then
  "$root/scripts/deps.sh" web
  # shellcheck source=lib/web.sh
  . "$root/scripts/lib/web.sh"
  configure_web "$root" "$root/build-web" >/dev/null
  cmake --build "$root/build-web" -j"$(nproc)"
  exec /usr/bin/python3 -m http.server 0 --bind 127.0.0.1 --directory "$root/build-web/web/site"
fi
"$root/scripts/deps.sh" run
cmake -S "$root" -B "$root/build-run" -DCMAKE_BUILD_TYPE=Release \
  -DREACTANCE_BUILD_TESTS=OFF -DREACTANCE_BUILD_BENCH=OFF -DREACTANCE_BUILD_FUZZ=OFF >/dev/null
cmake --build "$root/build-run" -j"$(nproc)"
if [ -x "$root/build-run/ui/reactance" ]; then
  exec "$root/build-run/ui/reactance"
fi
# Without the window (no Qt), the headless driver shows the calculations work.
exec "$root/build-run/cli/reactance-cli" --help
