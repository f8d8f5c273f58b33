# shellcheck shell=bash
# What the web page's start (run.sh --web), check and bench share: its
# Emscripten build and a static server on 127.0.0.1.

# emcc's own scripts need Debian's node modules when the node on the path is
# not Debian's.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# configure_web SOURCE DIR [CMAKE_ARGS...]: configures the page alone in DIR,
# without the driver, the Qt program, the tests, benches and fuzz targets.
configure_web() {
  local source=$1 dir=$2
  shift 2
  emcmake cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DREACTANCE_BUILD_CLI=OFF \
    -DREACTANCE_BUILD_UI=OFF -DREACTANCE_BUILD_TESTS=OFF -DREACTANCE_BUILD_BENCH=OFF \
    -DREACTANCE_BUILD_FUZZ=OFF "$@"
}

# serve_site DIR LOG: serves DIR on 127.0.0.1 at any free port, in the
# background, its output in LOG; sets `server` to its process and `port` to the
# port it took (empty when it did not start within 5 s).
serve_site() {
  /usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$1" >"$2" 2>&1 &
  # shellcheck disable=SC2034  # for the scripts that source this file
  server=$!
  port=""
  for _ in $(seq 50); do
    port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$2" | head -n 1)
    [ -n "$port" ] && return 0
    sleep 0.1
  done
}
