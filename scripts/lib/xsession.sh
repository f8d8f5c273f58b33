# shellcheck shell=bash
# Shared by the checks that run the real program: a private Xvfb display with
# openbox, and everything started here ended on exit. Source it after
# scripts/lib/check.sh; add the id of every process you start to `pids`.
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Polls a command for up to 5 s.
wait_for() {
  for _ in $(seq 50); do "$@" && return 0; sleep 0.1; done
  return 1
}

start_display() {
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 0700 "$XDG_RUNTIME_DIR"
  unset QT_QPA_PLATFORM
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  pids+=($!)
  wait_for test -s "$work/display" || fail "Xvfb did not start"
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
}

# A private D-Bus session with the accessibility bus, as a desktop session has
# them, so that the program's windows can be read as a screen reader reads them
# (scripts/lib/atspi_probe.py). Call before starting the program.
start_accessibility_bus() {
  dbus-daemon --session --fork --print-address=3 --print-pid=4 \
    3>"$work/dbus-address" 4>"$work/dbus-pid" 2>/dev/null || fail "no D-Bus session"
  pids+=("$(cat "$work/dbus-pid")")
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/dbus-address")
  export DBUS_SESSION_BUS_ADDRESS
  # Started on demand; the program looks for it once, when it starts.
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null || fail "the accessibility bus did not start"
  # Qt offers its tree as soon as the bus is there, with no screen reader running.
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}
