#!/usr/bin/env bash
# The main window on a real X display with a window manager, under a Russian
# locale: centred on the desktop with its frame, fixed size without a maximise
# action, focus on the tab strip at start, typed Cyrillic units completed, a
# result read back from its field, the prompt and the error box (their texts are
# checked offscreen), and the window active again after each box. Through the
# accessibility bus, as a screen reader reads it: every field and selector named,
# a long result announced and read from its beginning; the About window centred
# with its frame, maximisable, with its labels as wide as laid out.
# Usage: main_window.sh BUILD_DIR
set -euo pipefail
# shellcheck source=../lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
[ -n "${MW_DEBUG:-}" ] && set -x
build=$main_build
program="$build/ui/reactance"
[ -x "$program" ] || skip "no $program (the Qt program was not built)"
require Xvfb xvfb
require openbox openbox
require xdotool xdotool
require xprop x11-utils
require xwininfo x11-utils
require xclip xclip
require setxkbmap x11-xkb-utils
require dbus-daemon dbus
require dbus-send dbus
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "no accessibility bus (package at-spi2-core)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "no pyatspi (package python3-pyatspi)"
probe=(/usr/bin/python3 "$(dirname "$0")/../lib/atspi_probe.py")
locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$' || skip "no ru_RU.UTF-8 locale"

on_failure() {
  if [ -n "${MW_DEBUG:-}" ]; then cat "$work"/*.log >&2; fi
}
# shellcheck source=../lib/xsession.sh
. "$(dirname "$0")/../lib/xsession.sh"
unset LC_ALL
start_display
start_accessibility_bus
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for wm_ready || fail "openbox did not start"
# Typing Cyrillic through xdotool needs a Russian group in the keymap.
setxkbmap -layout us,ru

LANG=ru_RU.UTF-8 "$program" >"$work/program.log" 2>&1 &
pids+=($!)

title='Расчет реактивного сопротивления'
windows() { xdotool search --onlyvisible --name "$title" 2>/dev/null; }
one_window() { [ "$(windows | wc -l)" -eq 1 ]; }
two_windows() { [ "$(windows | wc -l)" -eq 2 ]; }
wait_for one_window || fail "no main window"
main=$(windows)
framed() { xprop -id "$main" _NET_FRAME_EXTENTS | grep -q '='; }
wait_for framed || fail "the window manager did not frame the window"
active_is_main() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ]; }
active_is_box() {
  local active
  active=$(xdotool getactivewindow 2>/dev/null) || return 1
  [ "$active" != "$main" ] && windows | grep -qx "$active"
}
wait_for active_is_main || fail "the main window is not active at start"
sleep 0.3

# Size, frame and place: the outer rectangle centred on the 1280 x 800 desktop.
read -r fl fr ft fb < <(xprop -id "$main" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
x=$(xwininfo -id "$main" | awk '/Absolute upper-left X/ {print $4}')
y=$(xwininfo -id "$main" | awk '/Absolute upper-left Y/ {print $4}')
w=$(xwininfo -id "$main" | awk '/Width:/ {print $2}')
h=$(xwininfo -id "$main" | awk '/Height:/ {print $2}')
[ "$w x $h" = "402 x 130" ] || fail "client area $w x $h"
outer_w=$((w + fl + fr)); outer_h=$((h + ft + fb))
want_x=$((1280 / 2 - outer_w / 2)); want_y=$((800 / 2 - outer_h / 2))
[ "$((x - fl)) $((y - ft))" = "$want_x $want_y" ] ||
  fail "outer top-left $((x - fl)),$((y - ft)), expected $want_x,$want_y"
xprop -id "$main" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE && fail "the window can be maximised"
xprop -id "$main" WM_NORMAL_HINTS | grep -q 'minimum size: 402 by 130' || fail "the size is not fixed"

copied() { [ "$(xclip -o -selection clipboard 2>/dev/null)" != none ]; }
field() {  # the focused field's text, through the clipboard
  printf 'none' | xclip -selection clipboard
  xdotool key ctrl+a ctrl+c
  wait_for copied || true
  xclip -o -selection clipboard 2>/dev/null || true
}

# The focus starts on the tab strip: one Tab reaches Edit1. "н" completes "нФ"
# in ComboBox1; the result is written with the Russian separator.
xdotool key Tab
xdotool type '100'
xdotool key Tab Tab Tab ctrl+a
xdotool type 'н'
[ "$(field)" = "нФ" ] || fail "ComboBox1 did not complete н to нФ"
xdotool key shift+Tab shift+Tab
xdotool type '50'
xdotool key Tab Return
sleep 0.5
xdotool key Tab   # the result field, enabled now
[ "$(field)" = "31830,9886183791" ] || fail "Xc result $(field)"

# Through the accessibility bus: the names, then a result too long for its field
# ("МОм" typed into ComboBox9), announced and shown from its beginning.
check_long_result_for_screen_readers() {
  local said text caret listener
  said=$("${probe[@]}" names 2>&1) || fail "accessible names: $said"
  "${probe[@]}" listen 'Xc, ёмкостное сопротивление' '0,0318309886183791' >"$work/heard" 2>&1 &
  listener=$!
  pids+=("$listener")
  wait_for grep -q ready "$work/heard" || fail "no AT-SPI listener: $(cat "$work/heard")"
  xdotool key Tab Tab Tab ctrl+a   # from Edit4 to ComboBox9
  xdotool type 'М'
  xdotool key shift+Tab shift+Tab shift+Tab shift+Tab Return   # Button1
  wait "$listener" || fail "the long result was not announced: $(cat "$work/heard")"
  IFS=$'\t' read -r text caret < <("${probe[@]}" field 'Xc, ёмкостное сопротивление')
  [ "$text|$caret" = "0,0318309886183791|0" ] || fail "Edit4 reads '$text' with its caret at $caret"
  xdotool key Tab   # back on Edit4, where the checks below start
  say "$said; the long result announced, read with its caret at 0"
}
check_long_result_for_screen_readers

# The prompt: Edit1 empty.
xdotool key shift+Tab shift+Tab shift+Tab  # back to Edit1
xdotool key ctrl+a BackSpace Tab Tab Return
wait_for two_windows || fail "no prompt box"
wait_for active_is_box || fail "the prompt box is not active"
xdotool key Return
wait_for one_window || fail "the prompt box did not close"
wait_for active_is_main || fail "the main window is not active after the prompt"

# The error box: f = 0.
xdotool key shift+Tab shift+Tab
xdotool type '100'
xdotool key Tab ctrl+a
xdotool type '0'
xdotool key Tab Return
wait_for two_windows || fail "no error box"
wait_for active_is_box || fail "the error box is not active"
xdotool key Escape
wait_for one_window || fail "the error box did not close"
wait_for active_is_main || fail "the main window is not active after the error box"
say "centred with its frame, fixed size, completion, result, prompt and error box"

# The About window from the main window's menu: centred on the work area with its
# own frame, maximisable, named, its labels as wide as they were laid out.
check_about_window() {
  local about extents name lw want
  xdotool mousemove $((x + 200)) $((y + 3)) click 3   # the strip above the tabs
  sleep 0.3
  xdotool key Down Return
  about_shown() { "${probe[@]}" window 'О программе' >/dev/null 2>&1; }
  wait_for about_shown || fail "the About window did not show: $("${probe[@]}" window "О программе" 2>&1)"
  about=$(xdotool getactivewindow)
  wait_for xprop -id "$about" _NET_FRAME_EXTENTS >/dev/null || fail "the About window has no frame"
  read -r fl fr ft fb < <(xprop -id "$about" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r ax ay aw ah < <(xwininfo -id "$about" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
  [ "$aw x $ah" = "357 x 136" ] || fail "About client area $aw x $ah"
  want="$((1280 / 2 - (aw + fl + fr) / 2)) $((800 / 2 - (ah + ft + fb) / 2))"
  [ "$((ax - fl)) $((ay - ft))" = "$want" ] || fail "About outer top-left $((ax - fl)) $((ay - ft)), expected $want"
  xprop -id "$about" _NET_WM_ALLOWED_ACTIONS | grep -q MAXIMIZE || fail "the About window cannot be maximised"
  extents=$("${probe[@]}" extents 'Программа расчитывает реактивное ' \
    'сопротивление конденсатора' 'Специально для сайта' 'Спасибо за помощь kelmor') ||
    fail "the About labels cannot be read: $extents"
  while IFS=$'\t' read -r name _ _ lw _; do
    case $name in
      'Программа расчитывает реактивное ') want=317 ;;
      'сопротивление конденсатора') want=250 ;;
      'Специально для сайта') want=189 ;;
      *) want=237 ;;
    esac
    if [ $((lw - want)) -gt 3 ] || [ $((want - lw)) -gt 3 ]; then
      fail "the label '$name' is $lw px wide, not $want"
    fi
  done <<<"$extents"
  say "About window centred with its frame, maximisable, its labels as wide as laid out"
}
check_about_window
