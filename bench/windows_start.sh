#!/usr/bin/env bash
# The Windows program's start under wine beside a floor: a plain Win32 program
# built with the same MinGW toolchain and flags that creates the same main
# window with the same controls, each once at its final place, and shows it
# (bench/windows_start/minimal_window.cpp). On a private Xvfb display without a
# window manager, with a tray host, at 96 dots per inch, in the wine prefix of
# the Windows checks (BUILD_DIR/windows/wineprefix).
#   bench/windows_start.sh BUILD_DIR [ROUNDS]
# Prints, each beside the floor's and as a ratio:
# - the median time from exec to the map of the main window and the median
#   processor time the process had used by then, over ROUNDS (21) turn-about
#   rounds;
# - the instructions each executes until a second after that map, counted by
#   callgrind over wine (machine load does not move them);
# - how often each window was placed: once at its creation, once more for each
#   later change of its rectangle, from wine's trace of the window calls.
# Wine's desktop process is kept up by an idle helper for the whole run, as a
# desktop session keeps it, so that no round pays for starting it.
# The Windows programs are built here, in BUILD_DIR/windows/build-x86_64; the
# launcher is the native build's: cmake --build BUILD_DIR --target startup_timer.
set -euo pipefail
build=$(cd "${1:?usage: windows_start.sh BUILD_DIR [ROUNDS]}" && pwd)
rounds=${2:-21}
timer=$build/bench/startup_timer
[ -x "$timer" ] || { echo "missing $timer: build it first" >&2; exit 2; }
# The checks' way to build for Windows: the same toolchain, flags and folder.
# shellcheck source=scripts/lib/check.sh
source "$(dirname "$0")/../scripts/lib/check.sh" "$build"
# shellcheck source=scripts/lib/windows.sh
source "$root/scripts/lib/windows.sh"
require Xvfb xvfb
require trayer trayer
wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } ||
  skip "wine not found (package wine64)"
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

build_windows x86_64 reactance reactance-start-floor
floor=$windows_out/build-x86_64/win/reactance-start-floor.exe
program=$windows_out/build-x86_64/win/reactance.exe
title='Расчет реактивного сопротивления'

work=$(mktemp -d)
pids=()
cleanup() {
  # wine and the tray host first, the display last.
  "$wineserver" -k 2>/dev/null || true
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=":$(cat "$work/display")"
export DISPLAY
export WINEPREFIX=$windows_out/wineprefix WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -d "$WINEPREFIX" ]; then
  say "preparing the wine prefix (about a minute)"
  timeout 300 "$wine" wineboot -i >/dev/null 2>&1 || fail "wineboot failed"
fi
set_dpi 96
wine_decorated Y
# The tray host takes the program's icon, as a taskbar does; without one wine
# shows a tray window of its own and waits seconds for it to go at each exit.
trayer --edge top --align right --widthtype request --height 24 --transparent false \
  >/dev/null 2>&1 &
pids+=($!)
"$wine" "$floor" --hold >/dev/null 2>&1 &
pids+=($!)

# start NAME IDLE_MS [COMMAND...]: one start of the floor or the program, timed.
start() {
  local exe=$floor
  [ "$1" = program ] && exe=$program
  "$timer" --title "$title" "$2" "${@:3}" "$wine" "$exe" || fail "the $1's window did not show"
  # The process is gone; its windows and its tray icon go from the desktop.
  sleep 0.3
}
# One untimed start of each fills the file cache and brings up the desktop.
start floor 200 >/dev/null
start program 200 >/dev/null

results=$work/results
for _ in $(seq "$rounds"); do
  for name in floor program; do
    times=$(start "$name" 200)
    echo "$name $times" >>"$results"
  done
done
awk '
  function median(list, n,   sorted, i, j, t) {
    for (i = 1; i <= n; i++) sorted[i] = list[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
      t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
    }
    return (n % 2) ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
  }
  {
    split($2, m, "="); split($3, c, "=")
    n[$1]++; map[$1, n[$1]] = m[2]; cpu[$1, n[$1]] = c[2]
    # Each round its own ratio: the two starts of a round share the load of the moment.
    if ($1 == "program") rounds[n[$1]] = m[2] / map["floor", n[$1]]
  }
  END {
    split("floor program", order, " ")
    for (k = 1; k <= 2; k++) {
      who = order[k]
      for (i = 1; i <= n[who]; i++) { a[i] = map[who, i]; p[i] = cpu[who, i] }
      mm[who] = median(a, n[who]); mc[who] = median(p, n[who])
      printf "%-8s median map %7.1f ms   processor %7.1f ms   (%d runs)\n", who, mm[who], mc[who], n[who]
    }
    t = mm["program"] / mm["floor"]
    printf "ratio    time %.2fx   processor %.2fx   (goal: time at most 1.3x)%s\n", t, mc["program"] / mc["floor"], (t > 1.3 ? "  ABOVE GOAL" : "")
    printf "ratio    time, median of the per-round ratios %.2fx\n", median(rounds, n["program"])
  }' "$results"

if command -v valgrind >/dev/null; then
  for name in floor program; do
    # --trace-children: wine starts the program by executing itself again.
    start "$name" 1000 "$(command -v valgrind)" --tool=callgrind --trace-children=yes \
      "--callgrind-out-file=$work/callgrind.$name.%p" >/dev/null 2>&1
    # The program's own process, not one it may have started.
    count=$(awk '/^(summary|totals):/ && $2 > most { most = $2 } END { print most }' \
      "$work/callgrind.$name".*)
    [ -n "$count" ] || fail "no instruction count for the $name"
    echo "$name $count"
  done | awk '{ n[$1] = $2; printf "%-8s %12d instructions\n", $1, $2 }
    END {
      r = n["program"] / n["floor"]
      printf "ratio    instructions %.2fx   (goal: at most 1.2x)%s\n", r, (r > 1.2 ? "  ABOVE GOAL" : "")
    }'
else
  echo "instructions: not counted, valgrind is missing (package valgrind)"
fi

for name in floor program; do
  WINEDEBUG=+win start "$name" 200 2>"$work/trace.$name" >/dev/null
  python3 "$root/bench/windows_start/placements.py" "$work/trace.$name" >"$work/placed.$name"
done
awk '
  FNR == 1 { who = (FILENAME ~ /program$/) ? "program" : "floor" }
  $1 == "total" { total[who] = $0; next }
  { windows[$1, who] = $3; placed[$1, who] = $5; classes[$1] = 1 }
  END {
    printf "placements per window class (windows: placements), program beside floor\n"
    for (c in classes) {
      printf "  %-24s %3d: %4d   %3d: %4d\n", c, windows[c, "program"], placed[c, "program"], windows[c, "floor"], placed[c, "floor"]
      if (windows[c, "floor"] > 0) extra += placed[c, "program"] - windows[c, "program"] * placed[c, "floor"] / windows[c, "floor"]
      else extra += placed[c, "program"] - windows[c, "program"]
    }
    printf "floor    %s\nprogram  %s\n", total["floor"], total["program"]
    printf "program  placements beyond one per window beyond what the floor makes: %d (goal: 0)%s\n", extra, (extra > 0 ? "  ABOVE GOAL" : "")
  }' "$work/placed.floor" "$work/placed.program"
