# shellcheck shell=bash
# root and main_build come from scripts/lib/check.sh.
# shellcheck disable=SC2154
# Shared by the checks of the native Windows program (scripts/checks/windows_*.sh):
# both builds and their packages, and the program under wine on Xvfb. Source it
# after scripts/lib/check.sh.
#
# The builds sit in BUILD_DIR/windows/build-x86_64 and build-i686, the wine
# prefix in BUILD_DIR/windows/wineprefix, screenshots in BUILD_DIR/windows/shots.

require x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix
require i686-w64-mingw32-g++-posix g++-mingw-w64-i686-posix
require unzip unzip

windows_out=$main_build/windows
version=$(sed -n 's/^project(reactance VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

# build_windows ARCH TARGET...: configures and builds for x86_64 or i686,
# warning-free; only the programs, not the whole tree.
build_windows() {
  local arch=$1 dir=$windows_out/build-$1
  local extra=()
  command -v ccache >/dev/null && extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$arch-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DREACTANCE_WERROR=ON -DREACTANCE_BUILD_UI=OFF \
    -DREACTANCE_BUILD_CLI=OFF -DREACTANCE_BUILD_TESTS=OFF -DREACTANCE_BUILD_BENCH=OFF \
    -DREACTANCE_BUILD_FUZZ=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${extra[@]}" >/dev/null
  cmake --build "$dir" -j"$(nproc)" --target "${@:2}" >/dev/null
}

# pack_windows ARCH GENERATORS: CPack's packages of a build (the program is
# built first); sets `package` to the last one made.
pack_windows() {
  local dir=$windows_out/build-$1
  build_windows "$1" reactance
  (cd "$dir" && rm -f reactance-*.zip reactance-*-setup.exe && cpack -G "$2" >/dev/null) ||
    fail "cpack -G $2 failed for $1"
}

# unzip_windows ARCH: the zip of a build unpacked; sets `exe` to the program
# in it and checks that the zip holds nothing else.
unzip_windows() {
  local suffix=win64
  [ "$1" = i686 ] && suffix=win32
  local zip_file=$windows_out/build-$1/reactance-$version-$suffix.zip
  [ -f "$zip_file" ] || pack_windows "$1" ZIP
  local listing
  listing=$(unzip -Z1 "$zip_file")
  [ "$listing" = "reactance-$version-$suffix/reactance.exe" ] || fail "$zip_file holds: $listing"
  rm -rf "$windows_out/unzipped-$1" && unzip -q "$zip_file" -d "$windows_out/unzipped-$1"
  # shellcheck disable=SC2034  # for the scripts that source this file
  exe=$windows_out/unzipped-$1/$listing
}

# --- The program under wine ---------------------------------------------------

# start_wine_session: wine, Xvfb with openbox, the Russian locale, the keyboard
# layouts, a prefix at 96 dots per inch, the test helper (`wintext`) and a
# stand-in browser that writes down what it was asked to open (browser.log).
start_wine_session() {
  require python3 python3
  wine=$(command -v wine64 || command -v wine || true)
  [ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } ||
    skip "wine not found (package wine64)"
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
  local tool
  for tool in Xvfb:xvfb openbox:openbox xdotool:xdotool xclip:xclip import:imagemagick \
    setxkbmap:x11-xkb-utils; do
    require "${tool%%:*}" "${tool##*:}"
  done
  has_russian_locale() { locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; }
  if ! has_russian_locale && [ "$(id -u)" = 0 ] && command -v locale-gen >/dev/null; then
    sed -i -E 's/^# *(ru_RU\.UTF-8 UTF-8)/\1/' /etc/locale.gen && locale-gen >/dev/null
  fi
  has_russian_locale || skip "no ru_RU.UTF-8 locale (locale-gen)"

  build_windows x86_64 reactance-wintext
  wintext_exe=$windows_out/build-x86_64/win/reactance-wintext.exe
  shots=$windows_out/shots
  mkdir -p "$shots"

  # No menu entries of wine's own outside the prefix (winemenubuilder).
  export WINEPREFIX=$windows_out/wineprefix WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
  # shellcheck source=scripts/lib/xsession.sh
  source "$root/scripts/lib/xsession.sh"
  start_display
  trap 'stop_wine; cleanup' EXIT
  mkdir -p "$work/bin"
  printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$work/browser.log" >"$work/bin/xdg-open"
  chmod +x "$work/bin/xdg-open"
  export PATH="$work/bin:$PATH"
  if [ ! -d "$WINEPREFIX" ]; then
    say "preparing the wine prefix (about a minute)"
    timeout 300 "$wine" wineboot -i >/dev/null 2>&1 || fail "wineboot failed"
  fi
  # The regional decimal symbol of the locale, 96 dots per inch and the window
  # manager's title bars, whatever an earlier run left.
  "$wine" "$wintext_exe" --decimal , || fail "cannot set the decimal symbol"
  set_dpi 96
  wine_decorated Y
  # Cyrillic letters reach wine's keyboard only when the layout comes after it.
  setxkbmap -layout us,ru
}
# From the session on, a failure leaves a picture of the screen.
on_failure() { [ -n "${shots:-}" ] && import -window root "$shots/failed.png" 2>/dev/null; }
stop_wine() {
  if [ -n "${wineserver:-}" ]; then "$wineserver" -k 2>/dev/null || true; fi
}

wine_registry() {
  "$wine" reg add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null 2>&1 || fail "cannot set $1\\$2"
  "$wineserver" -w
}
set_dpi() { wine_registry 'HKCU\Control Panel\Desktop' LogPixels REG_DWORD "$1"; }
# N: wine draws the title bars itself, so that clicks on them reach the program.
wine_decorated() { wine_registry 'HKCU\Software\Wine\X11 Driver' Decorated REG_SZ "$1"; }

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
expect() {
  [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"
  say "$1: $2"
}
# Types the worked example on tab 1 (Xc from C and f) and presses its button.
# The focus starts on the tab strip; the keyboard order is Edit1, Edit2,
# Button1, (Edit4), ComboBox1, ComboBox5, ComboBox9.
type_worked_example() {
  keys Tab
  typed 100
  keys Tab
  typed 50
  keys Tab Tab
  typed 'н'  # completes to нФ
  keys shift+Tab Return
}

# start_program EXE [ARGS...]: runs a program under wine in the background
# (its output in program.log) and waits for the main window; sets `program`.
start_program() {
  "$wine" "$@" >"$work/program.log" 2>&1 &
  program=$!
  pids+=("$program")
  wait_long main_window >/dev/null || fail "no main window under wine"
  window=$(main_window)
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  sleep 1
}
# wait_exit NAME CODE: the program ends, with exit code CODE.
wait_exit() {
  for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$program" 2>/dev/null && fail "$1: the program did not end"
  local status=0
  wait "$program" || status=$?
  expect "$1" "$status" "$2"
}
