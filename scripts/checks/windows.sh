#!/usr/bin/env bash
# The native Windows program: cross-built with MinGW-w64 for x86-64 and i686, its
# resources read back from the executable, then the x86-64 build run under wine
# on Xvfb with openbox and a tray host, driven with the keyboard through xdotool:
# the four worked examples, the error box, the prompt, the tray icon and its
# menu, the About window and its link (the browser wine would start is a stand-in
# that records its argument), and "Закрыть" ending the run with exit code 0.
# Screenshots are left in BUILD_DIR/windows/shots.
# Usage: windows.sh [BUILD_DIR]
# shellcheck source=scripts/lib/check.sh
source "$(dirname "$0")/../lib/check.sh"

require x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
require i686-w64-mingw32-g++-posix g++-mingw-w64-i686-posix
require python3 python3
require unzip unzip
wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } ||
  skip "wine not found (package wine64)"
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
for tool in Xvfb:xvfb openbox:openbox trayer:trayer xdotool:xdotool xclip:xclip \
  import:imagemagick setxkbmap:x11-xkb-utils; do
  require "${tool%%:*}" "${tool##*:}"
done
has_russian_locale() { locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; }
if ! has_russian_locale && [ "$(id -u)" = 0 ] && command -v locale-gen >/dev/null; then
  sed -i -E 's/^# *(ru_RU\.UTF-8 UTF-8)/\1/' /etc/locale.gen && locale-gen >/dev/null
fi
has_russian_locale || skip "no ru_RU.UTF-8 locale (locale-gen)"

out=$main_build/windows
shots=$out/shots
mkdir -p "$shots"

# 1. Both targets build warning-free; only the programs, not the whole tree.
build_windows() {
  local arch=$1 dir=$out/build-$1
  local extra=()
  command -v ccache >/dev/null && extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$arch-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DREACTANCE_WERROR=ON -DREACTANCE_BUILD_UI=OFF \
    -DREACTANCE_BUILD_CLI=OFF -DREACTANCE_BUILD_TESTS=OFF -DREACTANCE_BUILD_BENCH=OFF \
    -DREACTANCE_BUILD_FUZZ=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${extra[@]}" >/dev/null
  cmake --build "$dir" -j"$(nproc)" --target "${@:2}" >/dev/null
}
say "building for x86-64 and i686"
build_windows x86_64 reactance reactance-wintext reactance-tray-refused
build_windows i686 reactance
# The zip CPack makes holds the one executable; the checks below run that one.
(cd "$out/build-x86_64" && rm -f reactance-*.zip && cpack -G ZIP >/dev/null) || fail "cpack failed"
zip_file=$(ls "$out"/build-x86_64/reactance-*-win64.zip)
listing=$(unzip -Z1 "$zip_file")
[[ $listing =~ ^reactance-[0-9.]+-win64/reactance\.exe$ ]] || fail "the zip holds: $listing"
rm -rf "$out/unzipped" && unzip -q "$zip_file" -d "$out/unzipped"
exe=$out/unzipped/$listing
wintext_exe=$out/build-x86_64/win/reactance-wintext.exe
[[ $(x86_64-w64-mingw32-objdump -f "$out/build-i686/win/reactance.exe") == *pei-i386* ]] ||
  fail "the i686 build is not a 32-bit executable"

# 2. What the executable carries, read back from the file.
check_resources() {
  local file=$1 objdump=$2
  local headers imports
  headers=$($objdump -p "$file")
  imports=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$headers" | sort | tr '\n' ' ')
  # Statically linked: nothing beside the system's own libraries.
  [ "$imports" = "comctl32.dll gdi32.dll kernel32.dll msvcrt.dll shell32.dll user32.dll " ] ||
    fail "$file imports $imports"
  grep -q 'Subsystem.*Windows GUI' <<<"$headers" || fail "$file is not a GUI program"
  for field in MajorOSystemVersion MajorSubsystemVersion; do
    grep -Eq "^${field}[[:space:]]+5$" <<<"$headers" || fail "$file: $field is not 5"
  done
  python3 - "$file" <<'EOF' || fail "$file: resources"
import struct, sys
# The resource tree of the executable: type, name, language.
data = open(sys.argv[1], "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
table = pe + 24 + optional_size
for i in range(sections):
    s = table + 40 * i
    if data[s:s + 8].rstrip(b"\0") == b".rsrc":
        vsize, va, rawsize, raw = struct.unpack_from("<IIII", data, s + 8)
        break
def name(entry):
    if entry & 0x80000000:
        at = raw + (entry & 0x7FFFFFFF)
        n = struct.unpack_from("<H", data, at)[0]
        return data[at + 2:at + 2 + 2 * n].decode("utf-16-le")
    return entry
def directory(offset):
    named, ids = struct.unpack_from("<HH", data, raw + offset + 12)
    for k in range(named + ids):
        entry, target = struct.unpack_from("<II", data, raw + offset + 16 + 8 * k)
        yield name(entry), target
found = {}
for kind, t1 in directory(0):
    for ident, t2 in directory(t1 & 0x7FFFFFFF):
        for language, t3 in directory(t2 & 0x7FFFFFFF):
            rva, size = struct.unpack_from("<II", data, raw + t3)
            found[(kind, ident)] = (language, data[raw + rva - va:raw + rva - va + size])
def need(ok, what):
    if not ok:
        sys.exit("resource check failed: " + what)
# MAINICON: one 48 x 48 image of 32 bits, 9640 bytes, in Russian.
language, group = found[(14, "MAINICON")]
need(language == 0x0419, "MAINICON language")
_, _, count = struct.unpack_from("<HHH", group, 0)
width, height, _, _, planes, bits, size, icon = struct.unpack_from("<BBBBHHIH", group, 6)
need(count == 1 and (width, height, bits, size) == (48, 48, 32, 9640), "MAINICON image")
need(len(found[(3, icon)][1]) == 9640, "icon image size")
# The version block: fixed part and the Russian string table.
language, version = found[(16, 1)]
need(language == 0x0419, "version language")
fixed = version.index(struct.pack("<I", 0xFEEF04BD))
sig, _, fv_ms, fv_ls, pv_ms, pv_ls, mask, flags, os_, type_, subtype = struct.unpack_from(
    "<11I", version, fixed)
need((fv_ms, fv_ls, pv_ms, pv_ls) == (0x20000, 0x10004, 0x20000, 0x10004), "version numbers")
need((mask, flags, os_, type_, subtype) == (0x3F, 0, 4, 1, 0), "version flags")
text = version.decode("utf-16-le", "ignore")
need("041904E3" in text and "ProductVersion\x002.0.0.0" in text.replace("\x00\x00", "\x00"),
     "version strings")
# The manifest: common controls 6 and no elevation.
language, manifest = found[(24, 1)]
need(language == 0x0419, "manifest language")
manifest = manifest.decode("utf-8")
for part in ('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
             'level="asInvoker" uiAccess="false"'):
    need(part in manifest, "manifest: " + part)
EOF
}
check_resources "$exe" x86_64-w64-mingw32-objdump
check_resources "$out/build-i686/win/reactance.exe" i686-w64-mingw32-objdump
say "both executables carry MAINICON, the version block and the manifest"

# 3. The program under wine.
export WINEPREFIX=$out/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
# shellcheck source=scripts/lib/xsession.sh
source "$root/scripts/lib/xsession.sh"
start_display
# From here on a failure leaves a picture of the screen.
fail() {
  import -window root "$shots/failed.png" 2>/dev/null || true
  echo "$check_name: FAILED: $*" >&2
  exit 1
}
stop_wine() { "$wineserver" -k 2>/dev/null || true; }
trap 'stop_wine; cleanup' EXIT
# The browser wine starts for a web address is xdg-open; this one writes down
# what it was asked to open.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$work/browser.log" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
if [ ! -d "$WINEPREFIX" ]; then
  say "preparing the wine prefix (about a minute)"
  timeout 300 "$wine" wineboot -i >/dev/null 2>&1 || fail "wineboot failed"
fi

wintext() { "$wine" "$wintext_exe" "$@" 2>/dev/null | tr -d '\r'; }
# Polls for up to 20 s: wine is slower to start than a native program.
wait_long() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.2; done
  return 1
}
shot() { import -window root "$shots/$1.png"; }
title='Расчет реактивного сопротивления'
main_window() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1; }
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
keys() { xdotool key --delay 60 "$@"; sleep 0.2; }
typed() { xdotool type --delay 80 "$1"; sleep 0.2; }

# The regional decimal symbol of the locale and 96 dots per inch, whatever an
# earlier run left.
"$wine" "$wintext_exe" --decimal , || fail "cannot set the decimal symbol"
set_dpi() {
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    >/dev/null 2>&1 || fail "cannot set the screen's dots per inch"
  "$wineserver" -w
}
set_dpi 96
tray_host() { xdotool search --classname '^panel$' >/dev/null 2>&1; }
start_trayer() {
  trayer --edge top --align right --widthtype request --height 24 --transparent false \
    >/dev/null 2>&1 &
  trayer_pid=$!
  pids+=("$trayer_pid")
  wait_long tray_host || fail "the tray host did not start"
  sleep 1
}
WINEDEBUG=+nls "$wine" "$exe" >"$work/program.log" 2>&1 &
program=$!
pids+=("$program")
wait_long main_window >/dev/null || fail "no main window under wine"
window=$(main_window)
# The tray host comes after the program: wine docks its icon once a tray host
# appears, and docks it more reliably so than into one that was there first.
start_trayer
# Cyrillic letters reach wine's keyboard only when the layout comes after it.
setxkbmap -layout us,ru
xdotool windowactivate --sync "$window" 2>/dev/null || true
sleep 1
shot start

# Reads the focused field: Tab into it selects its text, Ctrl+C copies it.
read_focused() {
  echo -n "" | xclip -selection clipboard
  keys ctrl+c
  clipboard
}
expect() {
  [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"
  say "$1: $2"
}

# Tab 1, Xc from C and f; the focus starts on the tab strip. The keyboard order
# is Edit1, Edit2, Button1, (Edit4), ComboBox1, ComboBox5, ComboBox9.
keys Tab
typed 100
keys Tab
typed 50
keys Tab Tab
typed 'н'  # completes to нФ
keys shift+Tab Return
keys Tab
expect CalcXc "$(read_focused)" "31830,9886183791"
shot tab1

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
open_tray_menu() {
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

# "Закрыть" from the tray menu ends the program with exit code 0.
open_tray_menu || fail "the tray icon's menu did not open again"
keys Up Return
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
kill -0 "$program" 2>/dev/null && fail "the program did not end"
status=0
wait "$program" || status=$?
expect "exit code" "$status" 0

# A failed start: the notification area refuses the icon while the main window
# is built. A task-modal "Application Error" box tells where, and the process
# ends with exit code 1 without showing the main window.
"$wine" "$out/build-x86_64/win/reactance-tray-refused.exe" >/dev/null 2>&1 &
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
keys Return
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
status=0
wait "$program" || status=$?
expect "exit code after a failed start" "$status" 1

# Started maximised at 120 dots per inch: the window opens maximised (it has no
# maximise button) and its controls are scaled; Alt+F4 ends it with exit code 0.
tab_width() { wintext "$title" | awk '/^  SysTabControl32 / {split($NF, s, "x"); print s[1]}'; }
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
xdotool windowactivate --sync "$(main_window)" 2>/dev/null || true
keys alt+F4
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
status=0
wait "$program" || status=$?
expect "exit code after Alt+F4" "$status" 0
set_dpi 96
say "passed; screenshots in $shots"
