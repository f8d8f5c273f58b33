#!/usr/bin/env bash
# The web page: built with Emscripten, served on 127.0.0.1, driven in Debian's
# headless Chromium through chromium-driver and python3-selenium
# (scripts/lib/web_probe.py): the worked examples on all four tabs typed under
# a Russian and an English browser language, the error and prompt boxes, the
# popup menu and the About window with its link, hints, selector completion,
# the narrow screen, installability, axe-core, and a reload with the server
# stopped. Screenshots of each state land in BUILD-web/screenshots.
set -euo pipefail
# shellcheck source=../lib/check.sh
. "$(dirname "$0")/../lib/check.sh"

require emcc emscripten
require node nodejs
require npm npm
require chromium chromium
require chromedriver chromium-driver
/usr/bin/python3 -c 'import selenium' 2>/dev/null || skip "python3-selenium missing"
# shellcheck source=../lib/web.sh
. "$root/scripts/lib/web.sh"

build="$main_build-web"
mkdir -p "$build"
say "building with Emscripten"
configure_web "$root" "$build" -DREACTANCE_WERROR=ON >"$build/configure.log" 2>&1 ||
  { tail -n 30 "$build/configure.log"; fail "configure failed"; }
cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1 ||
  { tail -n 40 "$build/build.log"; fail "build failed"; }
site="$build/web/site"
for file in core.wasm core.js index.html; do
  [ -f "$site/$file" ] || fail "no $file in $site"
done

# The zip for static hosts holds the page's folder at its root.
version=$(build_setting "$build" CMAKE_PROJECT_VERSION)
(cd "$build" && cpack >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log"; fail "cpack failed"; }
zip_file="$build/reactance-$version-web.zip"
[ -f "$zip_file" ] || fail "no $zip_file"
listing=$(unzip -Z1 "$zip_file")
for file in index.html app.js style.css core.js core.wasm sw.js manifest.webmanifest icons/reactance.svg; do
  grep -qx "$file" <<<"$listing" || fail "$zip_file lacks $file"
done
say "$(basename "$zip_file"): $(wc -l <<<"$listing") entries"

# axe-core from npm, into the build folder (outside the sources).
axe="$build/axe/node_modules/axe-core/axe.min.js"
if [ ! -f "$axe" ]; then
  say "installing axe-core from npm"
  mkdir -p "$build/axe"
  npm install --prefix "$build/axe" --no-audit --no-fund --silent axe-core@4 >"$build/npm.log" 2>&1 ||
    { cat "$build/npm.log"; fail "npm could not install axe-core"; }
fi

# Any free port; the server prints the one it took.
server_log="$build/server.log"
serve_site "$site" "$server_log"
cleanup() { kill "$server" 2>/dev/null || true; }
trap cleanup EXIT
[ -n "$port" ] || fail "the server did not start: $(cat "$server_log")"
url="http://127.0.0.1:$port/"
say "serving $url"

shots="$build/screenshots"
rm -rf "$shots"
mkdir -p "$shots"
/usr/bin/python3 "$root/scripts/lib/web_probe.py" "$url" "$shots" "$axe" "$server" ||
  fail "the page does not behave as it should (screenshots in $shots)"
say "screenshots in $shots"
