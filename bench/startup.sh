#!/usr/bin/env bash
# Start-up time and idle memory of the calculator beside a minimal Qt Widgets
# window, on a private Xvfb display without a window manager, turn about.
#   bench/startup.sh BUILD_DIR [ROUNDS]
# Prints the median time from exec to the first window's map, the median
# processor time used until then, the median resident memory one second after
# the map, and the calculator's ratios to the floor (goal: at most 1.10 in time
# and processor time).
#   bench/startup.sh --instructions BUILD_DIR
# Instead counts each one's instructions under callgrind, from exec to a
# second after the map (machine load does not move them), and their ratio.
set -euo pipefail
instructions=false
if [ "${1:-}" = --instructions ]; then
  instructions=true
  shift
fi
build=${1:?usage: startup.sh [--instructions] BUILD_DIR [ROUNDS]}
rounds=${2:-21}
timer="$build/bench/startup_timer"
minimal="$build/bench/startup/startup_minimal"
program="$build/ui/reactance"
for file in "$timer" "$minimal" "$program"; do
  [ -x "$file" ] || { echo "missing $file: build it first" >&2; exit 2; }
done

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"
# Xvfb picks a display number nobody else is using and names it once it takes
# connections: its socket appears earlier, and a run started then finds no display.
# Nor does it reset when a run's last client leaves, which refuses the next one
# for a moment.
display_file=$(mktemp)
Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.05; done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 2; }
DISPLAY=":$(cat "$display_file")"
export DISPLAY
unset QT_QPA_PLATFORM

if $instructions; then
  command -v valgrind >/dev/null || { echo "valgrind is missing (package valgrind)" >&2; exit 2; }
  out=$(mktemp -d)
  trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$out" "$display_file"' EXIT
  for name in minimal program; do
    binary=$minimal
    [ "$name" = program ] && binary=$program
    "$timer" 1000 "$(command -v valgrind)" --tool=callgrind --callgrind-out-file="$out/$name" "$binary" >/dev/null 2>&1
    # The timer stops the program; callgrind writes its totals as it goes.
    for _ in $(seq 50); do grep -q '^totals:' "$out/$name" 2>/dev/null && break; sleep 0.1; done
    count=$(awk '/^totals:/ { print $2 }' "$out/$name")
    [ -n "$count" ] || { echo "no instruction count for $name" >&2; exit 2; }
    echo "$name $count"
  done | awk '{ n[$1] = $2; printf "%-8s %14d instructions\n", $1, $2 }
    END {
      r = n["program"] / n["minimal"]
      printf "ratio    instructions %.2fx (goal 1.10)%s\n", r, (r > 1.10 ? "  ABOVE GOAL" : "")
    }'
  exit 0
fi

# One untimed start of each fills the file cache.
"$timer" 200 "$minimal" >/dev/null
"$timer" 200 "$program" >/dev/null

results=$(mktemp)
for _ in $(seq "$rounds"); do
  for name in minimal program; do
    binary=$minimal
    [ "$name" = program ] && binary=$program
    # A run that saw no map has no figures; it would pull the medians down.
    if ! line=$("$timer" 1000 "$binary"); then
      echo "$name: a run saw no map" >&2
      exit 1
    fi
    echo "$name $line" >>"$results"
  done
done

awk -v rounds="$rounds" '
  function median(list, n,   sorted, i, j, t) {
    for (i = 1; i <= n; i++) sorted[i] = list[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
      t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
    }
    return (n % 2) ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
  }
  {
    split($2, m, "="); split($3, c, "="); split($4, r, "=")
    n[$1]++; map[$1, n[$1]] = m[2]; cpu[$1, n[$1]] = c[2]; rss[$1, n[$1]] = r[2]
  }
  END {
    for (who in n) {
      for (i = 1; i <= n[who]; i++) { a[i] = map[who, i]; b[i] = rss[who, i]; p[i] = cpu[who, i] }
      mm[who] = median(a, n[who]); mr[who] = median(b, n[who]); mc[who] = median(p, n[who])
      printf "%-8s median map %7.2f ms   processor %7.2f ms   idle RSS %6.1f MB   (%d runs)\n", who, mm[who], mc[who], mr[who] / 1024, n[who]
    }
    time_ratio = mm["program"] / mm["minimal"]; processor_ratio = mc["program"] / mc["minimal"]
    printf "ratio    time %.2fx   processor %.2fx   memory %.2fx   (goal 1.10 for time and processor)%s\n", time_ratio, processor_ratio, mr["program"] / mr["minimal"], ((time_ratio > 1.10 || processor_ratio > 1.10) ? "  ABOVE GOAL" : "")
  }' "$results"
rm -f "$results"
