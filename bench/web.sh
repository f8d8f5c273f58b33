#!/usr/bin/env bash
# The web page's benchmark: its transfer size (every file at gzip -9; goal at
# most 120 KB in all), the time from navigation to the first calculation
# possible in headless Chromium against a page of plain HTML of the same size
# from the same server (goal at most 1.5 times), and the WebAssembly core's
# reading and writing of numbers per call against the browser's parseFloat
# and toPrecision(15) (ratios reported, no goal yet).
#
#   bench/web.sh [BUILD]   (default build-bench-web; built with Emscripten)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench-web}
# shellcheck source=../scripts/lib/web.sh
. "$root/scripts/lib/web.sh"
configure_web "$root" "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
built="$build/web/site"
# The pages are served from a copy, beside the plain page that the page's
# start is measured against.
site="$build/bench-site"
rm -rf "$site"
cp -r "$built" "$site"

echo "Transfer size, gzip -9 of each file:"
total=0
raw=0
while IFS= read -r file; do
  size=$(gzip -9c "$file" | wc -c)
  total=$((total + size))
  raw=$((raw + $(wc -c <"$file")))
  printf '  %7d  %s\n' "$size" "${file#"$built"/}"
done < <(find "$built" -type f | sort)
printf '  %7d  in all (%d.%d KB; goal <= 120 KB)\n' "$total" $((total / 1024)) $((total % 1024 * 10 / 1024))

# The plain page: the same number of bytes as all the page's files, as text.
/usr/bin/python3 - "$site/plain-same-size.html" "$raw" <<'PY'
import sys
path, size = sys.argv[1], int(sys.argv[2])
head = "<!doctype html><html lang=ru><meta charset=utf-8><title>plain</title><p>"
filler = ("Расчет реактивного сопротивления 0123456789 " * (size // 40 + 1))
text = head + filler
data = text.encode("utf-8")[:size - 4]
open(path, "wb").write(data.decode("utf-8", "ignore").encode("utf-8") + b"</p>")
PY

log="$build/bench-server.log"
serve_site "$site" "$log"
trap 'kill $server 2>/dev/null || true' EXIT
/usr/bin/python3 "$root/bench/web_timing.py" "http://127.0.0.1:$port/" "$build/bench-profile"
