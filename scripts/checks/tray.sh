#!/usr/bin/env bash
# The program on a real X display with a window manager (openbox) and a tray host
# (trayer): the icon docks, its menu opens on the right button's release,
# "О программе" shows an About window with a truly empty title, "Закрыть" ends
# the run with exit code 0; without a tray host the program starts all the same,
# and the icon docks once a tray host comes and again after it restarts. The main
# window is centred with its frame beside a tray host starting with it, and the
# icon's menu opens while a box is up.
# Usage: tray.sh BUILD_DIR
set -euo pipefail
# shellcheck source=../lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
build=$main_build
program="$build/ui/reactance"
[ -x "$program" ] || skip "no $program (the Qt program was not built)"
require Xvfb xvfb
require openbox openbox
require trayer trayer
require xdotool xdotool
require xprop x11-utils
require xwininfo x11-utils

# shellcheck source=../lib/xsession.sh
. "$(dirname "$0")/../lib/xsession.sh"
start_display

start_trayer() {
  trayer --edge top --align right --widthtype request --height 24 --transparent false \
    >/dev/null 2>&1 &
  trayer_pid=$!
  pids+=("$trayer_pid")
}

# The docked icon: a 22 x 22 window of the program's.
icon_window() {
  local w
  for w in $(xdotool search --onlyvisible --class reactance 2>/dev/null); do
    if xwininfo -id "$w" | grep -q 'Width: 22' && xwininfo -id "$w" | grep -q 'Height: 22'; then
      echo "$w"
      return 0
    fi
  done
  return 1
}
icon_docked() { icon_window >/dev/null; }
visible_windows() { xdotool search --onlyvisible --class reactance 2>/dev/null | wc -l; }
# The popup menu is one more visible window than $before.
menu_open() { [ "$(visible_windows)" -gt "$before" ]; }

# Right press and release on the icon's centre.
icon_centre() {
  local w x y
  w=$(icon_window) || return 1
  x=$(xwininfo -id "$w" | awk '/Absolute upper-left X/ {print $4}')
  y=$(xwininfo -id "$w" | awk '/Absolute upper-left Y/ {print $4}')
  echo "$((x + 11)) $((y + 11))"
}

run_program() {
  "$program" >"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
}

exit_code_within() {
  for _ in $(seq 50); do
    if ! kill -0 "$program_pid" 2>/dev/null; then
      wait "$program_pid"
      return $?
    fi
    sleep 0.1
  done
  fail "the program did not end"
}

main_window() { xdotool search --onlyvisible --name 'Расчет реактивного сопротивления' 2>/dev/null | head -1; }

# 1. With a tray host.
start_trayer
sleep 0.5
run_program
wait_for icon_docked || fail "the icon did not dock"
wait_for main_window >/dev/null || fail "no main window"
read -r ix iy < <(icon_centre)

# With a tray host coming up at the same time the main window is still centred
# on the desktop by its outer frame.
check_centred_with_frame() {
  local window fl fr ft fb x y w h want
  window=$(main_window)
  framed() { xprop -id "$window" _NET_FRAME_EXTENTS | grep -q '='; }
  wait_for framed || fail "the window manager did not frame the main window"
  sleep 0.3
  read -r fl fr ft fb < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r x y w h < <(xwininfo -id "$window" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
  want="$((1280 / 2 - (w + fl + fr) / 2)) $((800 / 2 - (h + ft + fb) / 2))"
  [ "$((x - fl)) $((y - ft))" = "$want" ] ||
    fail "outer top-left $((x - fl)) $((y - ft)) beside a starting tray host, expected $want"
}
check_centred_with_frame

before=$(visible_windows)
xdotool mousemove "$ix" "$iy" click 1
sleep 0.3
[ "$(visible_windows)" -eq "$before" ] || fail "a left click on the icon changed the windows"
xdotool mousemove "$ix" "$iy" mousedown 3
sleep 0.3
[ "$(visible_windows)" -eq "$before" ] || fail "the menu opened on the press"
xdotool mouseup 3
wait_for menu_open || fail "the menu did not open on the release"
# "О программе": the first item.
xdotool key Down Return
about=""
find_about() {
  local w
  for w in $(xdotool search --onlyvisible --class reactance 2>/dev/null); do
    if xprop -id "$w" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id'; then
      about=$w
      return 0
    fi
  done
  return 1
}
wait_for find_about || fail "the About window did not show"
title=$(xprop -id "$about" _NET_WM_NAME)
[ "$title" = '_NET_WM_NAME(UTF8_STRING) = ' ] || fail "the About window's title is not empty: $title"

# "Закрыть": past the separator, with the About window open.
before=$(visible_windows)
xdotool mousemove "$ix" "$iy" click 3
wait_for menu_open || fail "the menu did not open again"
xdotool key Down Down Return
code=0
exit_code_within || code=$?
[ "$code" -eq 0 ] || fail "\"Закрыть\" ended the run with $code"
say "icon, menu on release, empty About title, \"Закрыть\" with exit code 0"

# 2. Without a tray host, then with one, then with a restarted one.
kill "$trayer_pid"
wait "$trayer_pid" 2>/dev/null || true
run_program
wait_for main_window >/dev/null || fail "no main window without a tray host"
kill -0 "$program_pid" || fail "the program ended without a tray host"
start_trayer
wait_for icon_docked || fail "the icon did not dock when the tray host came"
kill "$trayer_pid"
wait "$trayer_pid" 2>/dev/null || true
start_trayer
sleep 0.5
wait_for icon_docked || fail "the icon did not come back after the tray host restarted"

# The icon keeps working while a box is up: its menu opens over the error box
# (f = 0 divides by zero).
check_menu_over_a_box() {
  local box_up
  xdotool windowactivate "$(main_window)"
  sleep 0.3
  xdotool key Tab
  xdotool type '100'
  xdotool key Tab
  xdotool type '0'
  xdotool key Tab
  box_up=$(($(visible_windows) + 1))
  xdotool key Return
  boxed() { [ "$(visible_windows)" -ge "$box_up" ]; }
  wait_for boxed || fail "no error box"
  before=$(visible_windows)
  read -r ix iy < <(icon_centre)
  xdotool mousemove "$ix" "$iy" click 3
  wait_for menu_open || fail "the icon's menu did not open while the error box was up"
  xdotool key Escape
  sleep 0.3
  xdotool key Escape   # the error box
  say "the icon's menu opens while a box is up"
}
check_menu_over_a_box

# Alt+F4 through the window manager, as a user closes it.
xdotool windowactivate "$(main_window)"
sleep 0.3
xdotool key alt+F4
code=0
exit_code_within || code=$?
[ "$code" -eq 0 ] || fail "closing the main window ended the run with $code"
say "starts without a tray host; the icon docks late and after a restart"
