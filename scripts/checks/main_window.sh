#!/usr/bin/env bash
# The main window on a real X display with a window manager, under a Russian
# locale: centred on the desktop with its frame, fixed size without a maximise
# action, focus on the tab strip at start, typed Cyrillic units completed, a
# result read back from its field, the prompt and the error box (their texts are
# checked offscreen), and the window active again after each box. Through the
# accessibility bus, as a screen reader reads it: every field and selector named,
# a long result announced and read from its beginning; the About window centred
# with its frame, maximisable, with its labels as wide as laid out.
# A screen reader (Orca, by its own debug log) speaks a result while the focus
# stays on the button, and reads the About window's text; the error box's text
# read through the bus is the message; the labels are drawn bold (their stroke
# widths in a screenshot); the About window refuses a resize request. Then the
# program under a session bus that accepts but never answers (its window within
# 5 s, a note on standard error, WM_NAME in compound text under the C locale),
# and centred under QT_SCALE_FACTOR=2.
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
require import imagemagick
require orca orca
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
# A screen reader without speech: its debug log says what it would say. Orca
# runs once per user; where another one of this user's runs already, the result
# is looked for on the accessibility bus instead, as the notification Orca speaks.
orca_log="$work/orca.log"
start_orca() {
  if ps -u "$(id -u)" -o stat=,comm= | awk '$1 !~ /^Z/ && $2 == "orca" {found = 1} END {exit !found}'; then
    say "another Orca of this user runs: the accessibility bus stands in for Orca's log"
    orca_log=""
    return 0
  fi
  mkdir -p "$work/home"
  HOME="$work/home" orca --debug-file="$work/orca.log" >"$work/orca.out" 2>&1 &
  pids+=($!)
  orca_ready() { grep -qs 'registering listener for: object:state-changed:showing' "$orca_log"; }
  for _ in $(seq 150); do
    orca_ready && return 0
    # One that was ending as this one started.
    if grep -qs 'Another screen reader process is already running' "$work/orca.out"; then
      say "another Orca of this user runs: the accessibility bus stands in for Orca's log"
      orca_log=""
      return 0
    fi
    sleep 0.1
  done
  fail "Orca did not start: $(tail -3 "$work/orca.out") $(tail -3 "$orca_log" 2>/dev/null)"
}
start_orca
# Whether Orca has said a text since the log had $1 lines.
orca_said() { tail -n +"$1" "$orca_log" | grep 'SPEECH OUTPUT' | grep -qF -- "$2"; }
# Orca works through its event queue a while behind, and writes its log in
# blocks: a Shift key, which changes nothing in the program, gives it more to
# write every second. Up to 10 s.
orca_heard() {
  local i
  for i in $(seq 100); do
    orca_said "$1" "$2" && return 0
    if [ $((i % 10)) -eq 0 ]; then xdotool key shift; fi
    sleep 0.1
  done
  return 1
}
orca_lines() { if [ -n "$orca_log" ]; then wc -l <"$orca_log"; else echo 0; fi; }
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
orca_from=$(orca_lines)
said_result='Xc, ёмкостное сопротивление: 31830,9886183791 Ом'
if [ -z "$orca_log" ]; then
  "${probe[@]}" announced "$said_result" >"$work/announced" 2>&1 &
  announcer=$!
  pids+=("$announcer")
  wait_for grep -qs ready "$work/announced" || fail "no AT-SPI listener: $(cat "$work/announced")"
fi
xdotool key Tab Return
sleep 0.5
# Heard while the focus stays on the button.
if [ -n "$orca_log" ]; then
  orca_heard "$orca_from" "$said_result" || fail "Orca did not speak the result: $(grep 'SPEECH OUTPUT' "$orca_log" | tail -3)"
else
  wait "$announcer" || fail "the result was not announced: $(cat "$work/announced")"
fi
active_is_main || fail "the focus left the main window"
xdotool key Tab   # the result field, enabled now
[ "$(field)" = "31830,9886183791" ] || fail "Xc result $(field)"
say "the result is spoken with the focus on the button"

# Through the accessibility bus: the names, then a result too long for its field
# ("МОм" typed into ComboBox9), announced and shown from its beginning.
check_long_result_for_screen_readers() {
  local said text caret listener
  said=$("${probe[@]}" names 2>&1) || fail "accessible names: $said"
  "${probe[@]}" listen 'Xc, ёмкостное сопротивление' '0,0318309886183791' >"$work/heard" 2>&1 &
  listener=$!
  pids+=("$listener")
  wait_for grep -qs ready "$work/heard" || fail "no AT-SPI listener: $(cat "$work/heard")"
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

# The error box's text through the bus is the message itself, even where a word
# too long for the box is wrapped: f is 300 digits and a letter, pasted.
check_error_box_text() {
  local long expected
  long="$(printf '1234567890%.0s' $(seq 30))x"
  expected="'$long' is not a valid floating point value."
  printf '%s' "$long" | xclip -selection clipboard
  xdotool key shift+Tab ctrl+a ctrl+v Tab Return   # f, then Button1
  wait_for two_windows || fail "no error box for a long text"
  box_read() { [ "$("${probe[@]}" box-text 2>/dev/null | grep -cF "\"$expected\"")" -eq 1 ]; }
  wait_for box_read || fail "the error box reads $("${probe[@]}" box-text 2>&1 | cut -c1-200)"
  xdotool key Escape
  wait_for one_window || fail "the error box did not close"
  wait_for active_is_main || fail "the main window is not active after the error box"
  xdotool key shift+Tab ctrl+a
  xdotool type '50'
  say "the error box's text read through the bus is the message"
}
check_error_box_text

# The labels look bold: the ink of "Xc" (Tahoma 19 px bold) runs 3 px or more
# across its stems in a screenshot, where a regular face's runs 2 px.
check_bold_label() {
  local extents lx ly lw lh width
  extents=$("${probe[@]}" extents 'Xc') || fail "no label Xc: $extents"
  IFS=$'\t' read -r _ lx ly lw lh <<<"$extents"
  import -window root -crop "${lw}x${lh}+${lx}+${ly}" -colorspace gray -depth 8 "pgm:$work/label.pgm"
  read -r width _ < <(/usr/bin/python3 "$(dirname "$0")/../lib/stroke_width.py" "$work/label.pgm")
  awk -v w="$width" 'BEGIN { exit !(w >= 3) }' || fail "the label Xc is drawn with strokes of $width px"
  say "the bold label's strokes are $width px wide"
}
check_bold_label

# The About window from the main window's menu: centred on the work area with its
# own frame, maximisable, named, its labels as wide as they were laid out.
check_about_window() {
  local about extents name lw want
  orca_from=$(orca_lines)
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
  if [ -n "$orca_log" ]; then
    orca_heard "$orca_from" 'Программа расчитывает реактивное сопротивление конденсатора. Специально для сайта' ||
      fail "Orca did not read the About window's text: $(grep 'SPEECH OUTPUT' "$orca_log" | tail -3)"
  fi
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
  # A request for another size is refused at once, not undone afterwards.
  xdotool windowsize "$about" 500 300
  sleep 0.3
  read -r aw ah < <(xwininfo -id "$about" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
  [ "$aw x $ah" = "357 x 136" ] || fail "the About window took a resize request: $aw x $ah"
  say "About window centred with its frame, maximisable, read aloud, its size fixed, its labels as wide as laid out"
}
check_about_window

xdotool key alt+F4   # the About window
sleep 0.3
xdotool windowactivate "$main"
xdotool key alt+F4
wait_for test -z "$(windows)" || fail "the program did not close"

# Outer top-left of a window against the centre of the 1280 x 800 screen (device
# pixels), within a pixel for frames that halve unevenly.
centred_within_a_pixel() {
  local window=$1 fl fr ft fb wx wy ww wh want_x want_y
  read -r fl fr ft fb < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r wx wy ww wh < <(xwininfo -id "$window" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
  want_x=$((1280 / 2 - (ww + fl + fr) / 2)); want_y=$((800 / 2 - (wh + ft + fb) / 2))
  local dx=$((wx - fl - want_x)) dy=$((wy - ft - want_y))
  if [ "${dx#-}" -gt 1 ] || [ "${dy#-}" -gt 1 ]; then
    fail "$2: outer top-left $((wx - fl)),$((wy - ft)), expected $want_x,$want_y"
  fi
}

# A session bus that takes connections and never answers: the window within 5 s
# all the same, a word on standard error, and, under the C locale, the title in
# WM_NAME as compound text.
check_silent_session_bus() {
  local started shown main_c
  /usr/bin/python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(16)
held = []
while True:
    held.append(s.accept()[0])
' "$work/silent-bus" &
  pids+=($!)
  wait_for test -S "$work/silent-bus" || fail "no silent bus"
  started=$(date +%s%N)
  LC_ALL=C DBUS_SESSION_BUS_ADDRESS="unix:path=$work/silent-bus" "$program" >"$work/silent.log" 2>&1 &
  pids+=($!)
  wait_for one_window || fail "no window within 5 s against a silent session bus"
  shown=$((($(date +%s%N) - started) / 1000000))
  grep -q 'session bus (D-Bus) does not answer' "$work/silent.log" ||
    fail "no note on a silent session bus: $(cat "$work/silent.log")"
  main_c=$(windows)
  LANG=ru_RU.UTF-8 xprop -id "$main_c" WM_NAME | grep -qx "WM_NAME(COMPOUND_TEXT) = \"$title\"" ||
    fail "WM_NAME under the C locale: $(LANG=ru_RU.UTF-8 xprop -id "$main_c" WM_NAME)"
  xdotool windowactivate "$main_c"
  xdotool key alt+F4
  wait_for test -z "$(windows)" || fail "the program did not close"
  say "against a silent session bus the window shows in $shown ms; WM_NAME in compound text"
}
check_silent_session_bus

# Scaled by 2: the main window and the About window centred by their frames,
# converted from device pixels.
check_centred_when_scaled() {
  local scaled about_s
  QT_SCALE_FACTOR=2 LANG=ru_RU.UTF-8 "$program" >"$work/scaled.log" 2>&1 &
  pids+=($!)
  wait_for one_window || fail "no main window at scale 2"
  scaled=$(windows)
  framed_scaled() { xprop -id "$scaled" _NET_FRAME_EXTENTS | grep -q '='; }
  wait_for framed_scaled || fail "the window manager did not frame the window at scale 2"
  sleep 0.3
  centred_within_a_pixel "$scaled" "main window at scale 2"
  read -r sx sy < <(xwininfo -id "$scaled" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
  xdotool mousemove $((sx + 400)) $((sy + 6)) click 3
  sleep 0.3
  xdotool key Down Return
  about_active() { about_s=$(xdotool getactivewindow 2>/dev/null) && [ "$about_s" != "$scaled" ]; }
  wait_for about_active || fail "no About window at scale 2"
  wait_for xprop -id "$about_s" _NET_FRAME_EXTENTS >/dev/null || fail "the About window has no frame at scale 2"
  sleep 0.3
  centred_within_a_pixel "$about_s" "About window at scale 2"
  say "centred at QT_SCALE_FACTOR=2, the main window and the About window"
}
check_centred_when_scaled
