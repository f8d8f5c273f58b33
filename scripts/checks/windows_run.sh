#!/usr/bin/env bash
# The native Windows program (the x86-64 build from its zip) under wine on Xvfb
# with openbox and a tray host, driven with the keyboard and the mouse through
# xdotool and read back with the test helper wintext: the four worked examples,
# the error box, the prompt, the tray icon and its menu, the About window and
# its link (the browser wine would start is a stand-in that records its
# argument), "Закрыть" ending the run with exit code 0; and each way the
# program once went wrong: a unit typed after tabbing back into a selector, a
# pasted text of 40,000 characters, a long result shown by its tail, a double
# click on the link, the About window's labels at 96, 120 and 144 dpi, the
# selectors' height, right-clicks on the title bar and on a selector's button,
# and the start-up failure box under messages to every window of the process.
# Screenshots are left in BUILD_DIR/windows/shots.
# Usage: windows_run.sh [BUILD_DIR]
# shellcheck source=scripts/lib/check.sh
source "$(dirname "$0")/../lib/check.sh"
# shellcheck source=scripts/lib/windows.sh
source "$root/scripts/lib/windows.sh"
require trayer trayer

build_windows x86_64 reactance-tray-refused
pack_windows x86_64 ZIP
unzip_windows x86_64
start_wine_session

tray_host() { xdotool search --classname '^panel$' >/dev/null 2>&1; }
start_trayer() {
  trayer --edge top --align right --widthtype request --height 24 --transparent false \
    >/dev/null 2>&1 &
  trayer_pid=$!
  pids+=("$trayer_pid")
  wait_long tray_host || fail "the tray host did not start"
  sleep 1
}
# Reads the focused field: Tab into it selects its text, Ctrl+C copies it.
read_focused() {
  echo -n "" | xclip -selection clipboard
  keys ctrl+c
  clipboard
}
# The line of a control of the main window's visible tab: CLASS and position.
visible_controls() { wintext "$title" | grep -v ' hidden @'; }
# The text of the Nth control of a class on the visible tab, in wintext's
# listing (a selector's edit part follows its selector).
nth_text() { visible_controls | grep "^  $1 " | sed -n "$2p" | sed 's/^[^"]*"\([^"]*\)".*/\1/'; }

# Every label of the About window inside its client area and apart from every
# other, from wintext's listing.
about_labels_fit() {
  wintext | /usr/bin/python3 -c '
import re, sys
lines = sys.stdin.read().splitlines()
start = next(i for i, l in enumerate(lines) if l.startswith("TForm1 "))
client = tuple(map(int, re.search(r"client @(-?\d+),(-?\d+) (\d+)x(\d+)", lines[start]).groups()))
labels = []
for line in lines[start + 1:]:
    if not line.startswith("  "):
        break
    m = re.search(r"^  Static \"(.*)\".* @(-?\d+),(-?\d+) (\d+)x(\d+)", line)
    if m:
        labels.append((m.group(1), *map(int, m.groups()[1:])))
cx, cy, cw, ch = client
faults = []
for name, x, y, w, h in labels:
    if x < cx or y < cy or x + w > cx + cw or y + h > cy + ch:
        faults.append(f"{name!r} at {x},{y} {w}x{h} leaves the client area {cx},{cy} {cw}x{ch}")
for i, (a, ax, ay, aw, ah) in enumerate(labels):
    for b, bx, by, bw, bh in labels[i + 1:]:
        if ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah:
            faults.append(f"{a!r} and {b!r} overlap")
if len(labels) != 5:
    faults.append(f"{len(labels)} labels")
print("; ".join(faults) or f"{len(labels)} labels apart, inside {cw}x{ch}")
sys.exit(1 if faults else 0)'
}
# place_of PATTERN: the place of the first window in wintext's listing of the
# main window whose line matches PATTERN: gx, gy, gw, gh; for a top-level window
# also the top of its client area, gcy.
place_of() {
  local line
  line=$(wintext "$title" | grep -m1 -e "$1") || fail "no window matches $1"
  [[ $line =~ @(-?[0-9]+),(-?[0-9]+)\ ([0-9]+)x([0-9]+) ]] || fail "no place in: $line"
  gx=${BASH_REMATCH[1]} gy=${BASH_REMATCH[2]} gw=${BASH_REMATCH[3]} gh=${BASH_REMATCH[4]}
  gcy=$gy
  if [[ $line =~ client\ @(-?[0-9]+),(-?[0-9]+) ]]; then gcy=${BASH_REMATCH[2]}; fi
}
check_about() {
  local result
  result=$(about_labels_fit) || fail "About window at $1 dpi: $result"
  say "About window at $1 dpi: $result"
}

# wine's trace of the locale calls shows when the decimal symbol is read.
WINEDEBUG=+nls start_program "$exe"
# The tray host comes after the program: wine docks its icon once a tray host
# appears, and docks it more reliably so than into one that was there first.
start_trayer
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 1
shot start

# The selectors are as high as the fields, 24 px at 96 dpi.
heights=$(wintext "$title" | awk '/^  ComboBox / {split($NF, s, "x"); print s[2]}' | sort -u)
expect "selector heights" "$heights" 24

# Tab 1, Xc from C and f.
type_worked_example
keys Tab
expect CalcXc "$(read_focused)" "31830,9886183791"
shot tab1


# A long result shows its beginning after the focus has passed through it
# (the first visible character is the text's first).
first_of_result() { visible_controls | grep '^  Edit "31830' | sed 's/.* first=\([0-9]*\).*/\1/'; }
keys Tab
expect "Edit4 after the focus passed through it, first visible character" "$(first_of_result)" 0

# A unit typed after tabbing back into a selector replaces its text: the
# focus is on ComboBox1 now; ComboBox9 is two further, the cycle eight long.
keys Tab Tab
typed 'к'
expect "ComboBox9 after \"к\"" "$(nth_text ComboBox 2)" "кОм"
keys Tab Tab Tab Tab Tab Tab Tab Tab
typed 'М'
expect "ComboBox9 after tabbing back and \"М\"" "$(nth_text ComboBox 2)" "МОм"
keys Tab Tab Tab Tab Tab Tab Tab Tab
typed 'О'
expect "ComboBox9 after tabbing back and \"О\"" "$(nth_text ComboBox 2)" "Ом"

# A pasted number of 40,000 characters is read whole: 100 after leading zeros.
keys Tab Tab
printf '0%.0s' $(seq 39997) | { cat; printf 100; } | xclip -selection clipboard
keys ctrl+v
keys Tab Tab Return
sleep 1
wintext | grep -q '^#32770 ' && fail "the long paste ended in an error box"
expect "CalcXc with 40,000 characters in Edit1" "$(nth_text Edit 3)" "31830,9886183791"
keys Tab Tab Tab Tab Tab Tab
typed 100
# The same paste into a selector's text is kept whole too; then back to нФ.
length_of() { visible_controls | grep "^  Edit " | sed -n "$1p" | sed 's/.* length=//'; }
keys Tab Tab Tab Tab
keys ctrl+v
expect "ComboBox1's text after pasting 40,000 characters, length" "$(length_of 2)" 40000
keys Tab Tab Tab Tab Tab Tab Tab Tab
typed 'н'
expect "ComboBox1 after tabbing back and \"н\"" "$(nth_text ComboBox 1)" "нФ"

# Tab 2, C from Xc and f; Ctrl+Tab from a field lands in the tab's first field.
keys ctrl+Tab
typed 1
keys Tab
typed 50
keys Tab Tab
typed 'н'
keys Tab
typed 'к'
keys Tab
typed 'к'
keys shift+Tab shift+Tab shift+Tab space
keys shift+Tab
expect CalcC "$(read_focused)" "3,18309886183791"
shot tab2

# Tab 3, XL from L and f: "м" completes to мкГн, "Г" then to мГн.
keys ctrl+Tab
typed 10
keys Tab
typed 1
keys Tab Tab
typed 'мГ'
keys Tab
typed 'к'
keys shift+Tab shift+Tab Return
keys shift+Tab
expect CalcXL "$(read_focused)" "62,8318530717959"
shot tab3

# Tab 4, L from XL and f.
keys ctrl+Tab
typed 100
keys Tab
typed 50
keys Tab Tab
typed 'мГ'
keys shift+Tab Return
keys shift+Tab
expect CalcL "$(read_focused)" "318,309886183791"
shot tab4

# A change of the regional settings, announced to every window, makes the
# program read the decimal symbol again (wine's trace of the locale calls shows
# the reading; wine keeps the user's symbol per process, so the new symbol itself
# does not reach a running program under wine).
readings() { grep -c 'GetLocaleInfoEx (null) 0xe ' "$work/program.log" || true; }
before=$(readings)
read_again() { [ "$(readings)" -gt "$before" ]; }
"$wine" "$wintext_exe" --decimal , || fail "cannot announce the regional settings"
wait_long read_again ||
  fail "the decimal symbol was not read again after the regional settings changed"
say "the decimal symbol is read again when the regional settings change"

# The error box: Xc = 0 on tab 2 divides by zero.
box_with() { wintext "$title" | grep -qF "\"$1\""; }
keys ctrl+Tab ctrl+Tab
typed 0
keys Tab Tab Tab space
wait_long box_with "Floating point division by zero." || fail "no error box"
wintext "$title" | grep -q '^#32770 ' || fail "the error box is not a system box"
shot error_box
keys Return
wait_long eval '! box_with "Floating point division by zero."' || fail "the error box stayed"
say "error box: \"Floating point division by zero.\" under \"$title\""

# The prompt: a frequency but no inductance on tab 3.
keys ctrl+Tab BackSpace Tab Tab Tab space
wait_long box_with "Введите данные" || fail "no prompt box"
shot prompt_box
keys Return
wait_long eval '! box_with "Введите данные"' || fail "the prompt stayed"
say "prompt box: \"Введите данные\""

# The tray icon: wine's shell shows it as a small window of its own, which
# trayer takes in (docked) when the two meet in time.
icon_place() {
  local w
  for w in $(xdotool search --onlyvisible --classname '^explorer\.exe$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" -le 32 ] && [ "$HEIGHT" -le 32 ]; then
      icon_x=$((X + WIDTH / 2)) icon_y=$((Y + HEIGHT / 2))
      return 0
    fi
  done
  return 1
}
wait_long icon_place || fail "no tray icon"
panel=$(xdotool search --classname '^panel$' 2>/dev/null | head -1 || true)
if [ -n "$panel" ] && [ "$(xdotool getwindowgeometry --shell "$panel" | grep WIDTH=)" != WIDTH=1 ]; then
  say "the tray icon is docked in trayer"
else
  say "the tray icon stands beside trayer (wine did not dock it this time)"
fi
menu_open() { wintext | grep -q '^#32768 '; }
# The icon's window may show before it takes the mouse: a few tries.
# Now and then wine's icon docks without its picture and takes no clicks; a new
# tray host makes wine dock it again.
tray_takes_clicks=yes
open_tray_menu() {
  # Once wine's icon has taken no click, it takes none for the rest of the run.
  [ "$tray_takes_clicks" = yes ] || { wintext --tray-release && wait_long menu_open; return; }
  for round in 1 2 3; do
    for _ in 1 2 3; do
      icon_place || true
      xdotool mousemove "$icon_x" "$icon_y" click 3
      for _ in $(seq 10); do
        menu_open && return 0
        sleep 0.3
      done
    done
    say "the tray icon took no click (round $round); starting the tray host again"
    kill "$trayer_pid" 2>/dev/null || true
    sleep 1
    start_trayer
    wait_long icon_place || true
  done
  # Wine's icon still takes no clicks: the icon's own notification, as the
  # shell sends it for a released right button, must open the menu all the same.
  say "wine's tray icon takes no clicks; sending the icon the right button's release"
  tray_takes_clicks=no
  wintext --tray-release || return 1
  wait_long menu_open
}
open_tray_menu || fail "the tray icon's menu did not open"
shot tray_menu
# "О программе": the first item.
keys Down Return
about_shown() { wintext | grep -q '^TForm1 "" @'; }
wait_long about_shown || fail "no About window"
wintext | grep -A5 '^TForm1 ' | grep -q '"Example.org"' || fail "no site link in the About window"
sleep 0.5
shot about
# The link, clicked with the mouse where wine has it (wine's and the window
# manager's idea of a window's place can differ by the frame).
link=$(wintext | grep -m1 '"Example.org" @')
[[ $link =~ @(-?[0-9]+),(-?[0-9]+)\ ([0-9]+)x([0-9]+) ]] || fail "no place for the link: $link"
xdotool mousemove $((BASH_REMATCH[1] + BASH_REMATCH[3] / 2)) \
  $((BASH_REMATCH[2] + BASH_REMATCH[4] / 2)) click 1
wait_long test -s "$work/browser.log" || fail "the link opened no browser"
expect link "$(head -1 "$work/browser.log")" "http://example.org/"

# A double click on the link opens the site twice.
xdotool mousemove $((BASH_REMATCH[1] + BASH_REMATCH[3] / 2)) \
  $((BASH_REMATCH[2] + BASH_REMATCH[4] / 2)) click --repeat 2 --delay 80 1
three_opened() { [ "$(wc -l <"$work/browser.log")" -ge 3 ]; }
wait_long three_opened || fail "a double click on the link opened the site $(($(wc -l <"$work/browser.log") - 1)) time(s)"
sleep 1
expect "sites opened by a click and a double click" "$(wc -l <"$work/browser.log")" 3

# The About window's labels at 96 dpi.
check_about 96


# "Закрыть" from the tray menu ends the program with exit code 0.
open_tray_menu || fail "the tray icon's menu did not open again"
keys Up Return
wait_exit "exit code" 0

# A failed start: the notification area refuses the icon while the main window
# is built. A task-modal "Application Error" box tells where, and the process
# ends with exit code 1 without showing the main window.
WINEDEBUG=warn+heap "$wine" "$windows_out/build-x86_64/win/reactance-tray-refused.exe" \
  >"$work/failed-start.log" 2>&1 &
program=$!
pids+=("$program")
failure_box() { wintext 'Application Error' | grep -q '^#32770 '; }
wait_long failure_box || fail "no Application Error box"
box=$(wintext 'Application Error')
pattern='"Exception EOutOfResources in module reactance-tray-refused\.exe at [0-9A-F]{8}\.[|]'
pattern+='Cannot create shell notification icon\.[|]?"'
grep -Eq "$pattern" <<<"$box" || fail "the Application Error box says: $box"
[ -z "$(main_window)" ] || fail "the main window showed after a failed start"
shot startup_failure
# Nothing the failed start built outlives it: a close and a click posted to
# every other window of the process (with freed memory poisoned) leave the box
# up and the process whole.
poked=$(wintext --poke 'Application Error' | sort -u | tr '\n' ' ')
sleep 2
failure_box || fail "the Application Error box went when its process's windows were poked ($poked)"
! grep -Eiq 'page fault|unhandled exception|err:seh' "$work/failed-start.log" ||
  fail "the failed start touched freed memory: $(grep -Eim1 'page fault|unhandled exception|err:seh' "$work/failed-start.log")"
say "the Application Error box stays when its process's other windows ($poked) are poked"
keys Return
wait_exit "exit code after a failed start" 1

# Started maximised at 120 dots per inch: the window opens maximised (it has no
# maximise button) and its controls are scaled; the About window's labels
# stay apart and inside it; Alt+F4 ends it with exit code 0.
open_about() {
  # A right-click on the tab sheet's empty lower left corner: PopupMenu1.
  place_of '^  TTabSheet "   Xc  "'
  xdotool mousemove $((gx + 6)) $((gy + gh - 6)) click 3
  wait_long menu_open || fail "no popup menu in the main window"
  keys Down Return
  wait_long about_shown || fail "no About window"
  sleep 0.5
}
tab_width() { wintext "$title" | awk '/^  SysTabControl32 / {print $(NF)}' | cut -dx -f1; }
set_dpi 120
"$wine" start /wait /max /unix "$exe" >/dev/null 2>&1 &
program=$!
pids+=("$program")
wait_long main_window >/dev/null || fail "no main window at 120 dpi"
sleep 1
shot dpi120_maximised
tab_px=$(tab_width)
[ "${tab_px:-0}" -gt 405 ] || fail "at 120 dpi the page control is $tab_px px wide, as at 96 dpi"
say "at 120 dpi the page control is $tab_px px wide (405 at 96 dpi)"
# Windows calls the window maximised; the window manager keeps the fixed size.
wintext "$title" | grep -q "^TForm4 \"$title\" maximised " ||
  fail "started with the show command for maximised windows, the window is not maximised"
say "started maximised, the window is maximised"
open_about
shot about120
check_about 120
xdotool windowactivate --sync "$(main_window)" 2>/dev/null || true
keys alt+F4
wait_exit "exit code after Alt+F4" 0

# At 144 dpi, with the title bars drawn by wine: the About window's labels, and
# a right-click opens PopupMenu1 only in the window's own area. The title bar
# keeps its system menu and a selector's button its text part's edit menu, both
# longer than PopupMenu1's three lines.
set_dpi 144
wine_decorated N
start_program "$exe"
menu_height() {
  wintext | grep -m1 '^#32768 ' | sed 's/.* @[-0-9]*,[-0-9]* [0-9]*x\([0-9]*\).*/\1/'
}
close_menu() { keys Escape; wait_long eval '! menu_open' || fail "the menu stayed open"; }
right_click_menu() {
  xdotool mousemove "$1" "$2" click 3
  wait_long menu_open || fail "a right-click on $3 opened no menu"
  sleep 0.3
  menu_px=$(menu_height)
  shot "menu_$4"
  close_menu
}
place_of '^  TTabSheet "   Xc  "'
right_click_menu $((gx + 6)) $((gy + gh - 6)) "the tab sheet" sheet
popup=$menu_px
place_of '^TForm4 '
right_click_menu $((gx + gw / 3)) $(((gy + gcy) / 2)) "the title bar" title_bar
[ "$menu_px" -gt "$popup" ] ||
  fail "a right-click on the title bar opened PopupMenu1 ($menu_px px high), not the system menu"
say "the title bar's right-click opens the system menu ($menu_px px high; PopupMenu1 $popup px)"
combo=$(visible_controls | grep -m1 '^  ComboBox ')
[[ $combo =~ @(-?[0-9]+),(-?[0-9]+)\ ([0-9]+)x([0-9]+) ]] || fail "no selector: $combo"
right_click_menu $((BASH_REMATCH[1] + BASH_REMATCH[3] - 5)) \
  $((BASH_REMATCH[2] + BASH_REMATCH[4] / 2)) "a selector's button" selector_button
[ "$menu_px" -gt "$popup" ] ||
  fail "a right-click on a selector's button opened PopupMenu1 ($menu_px px high), not the edit menu"
say "a selector's button's right-click opens the edit menu ($menu_px px high)"
open_about
shot about144
check_about 144
xdotool windowactivate --sync "$(main_window)" 2>/dev/null || true
keys alt+F4
wait_exit "exit code after Alt+F4" 0
set_dpi 96
wine_decorated Y
say "passed; screenshots in $shots"
