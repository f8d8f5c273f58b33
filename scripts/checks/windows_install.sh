#!/usr/bin/env bash
# The Windows installer (reactance-<version>-setup.exe, CPack's NSIS generator)
# under wine: a silent install (/S) puts the program, its uninstaller, the
# Start-menu shortcut and the Programs and Features entry (version and
# publisher as in the version block) in place; the installed program starts
# and runs the worked example; a silent uninstall leaves no file, shortcut or
# registry key of it behind.
# Usage: windows_install.sh [BUILD_DIR]
# shellcheck source=scripts/lib/check.sh
source "$(dirname "$0")/../lib/check.sh"
# shellcheck source=scripts/lib/windows.sh
source "$root/scripts/lib/windows.sh"
require makensis nsis

pack_windows x86_64 NSIS
setup=$windows_out/build-x86_64/reactance-$version-setup.exe
[ -f "$setup" ] || fail "no installer $setup"
start_wine_session

drive_c=$WINEPREFIX/drive_c
folder=$drive_c/Program\ Files/Reactance
menu=$drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Reactance
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Reactance'
# Every file of the prefix but wine's own bookkeeping, and every registry line
# that names the program, to compare before and after.
files() { (cd "$drive_c" && find . -path ./windows -prune -o -path ./users -prune -o -print | sort); }
registry_mentions() { cat "$WINEPREFIX"/*.reg | grep -ci 'reactance' || true; }
# The NSIS uninstaller copies itself away and returns at once: wait for the
# whole wine session to end.
run_and_wait() { timeout 120 "$wine" "$@" >/dev/null 2>&1 && timeout 120 "$wineserver" -w; }
# An earlier run that stopped half-way goes first.
if [ -f "$folder/Uninstall.exe" ]; then run_and_wait 'C:\Program Files\Reactance\Uninstall.exe' /S; fi
"$wineserver" -w
files >"$work/files.before"
mentions_before=$(registry_mentions)

run_and_wait "$setup" /S || fail "the silent install failed"
for file in reactance.exe Uninstall.exe; do
  [ -f "$folder/$file" ] || fail "no $file after the install: $(ls "$folder" 2>&1)"
done
shortcut="$menu/$title.lnk"
[ -f "$shortcut" ] || fail "no Start-menu shortcut: $(ls "$menu" 2>&1)"
# The shortcut points at the installed program, whose icon it shows.
grep -aq 'reactance\.exe' "$shortcut" || fail "the shortcut does not name reactance.exe"
entry=$("$wine" reg query "$key" 2>/dev/null | tr -d '\r') || fail "no Programs and Features entry"
for value in "DisplayVersion    REG_SZ    $version" "Publisher    REG_SZ    example.org" \
  'DisplayIcon    REG_SZ    C:\Program Files\Reactance\reactance.exe' \
  'UninstallString    REG_SZ    "C:\Program Files\Reactance\Uninstall.exe"'; do
  grep -qF "$value" <<<"$entry" || fail "the uninstall entry lacks \"$value\": $entry"
done
say "installed: the program, its uninstaller, \"$title\" in the Start menu, the uninstall entry"

# The installed program runs the worked example.
start_program "$folder/reactance.exe"
type_worked_example
result() { wintext "$title" | grep -v ' hidden @' | grep '^  Edit ' | sed -n 3p | cut -d'"' -f2; }
has_result() { [ "$(result)" = "31830,9886183791" ]; }
wait_long has_result || fail "the installed program gave '$(result)' for the worked example"
say "the installed program runs the worked example: $(result)"
shot installed
keys alt+F4
wait_exit "exit code of the installed program" 0

run_and_wait 'C:\Program Files\Reactance\Uninstall.exe' /S || fail "the silent uninstall failed"
files >"$work/files.after"
left=$(diff "$work/files.before" "$work/files.after" || true)
[ -z "$left" ] || fail "the uninstall left files behind: $left"
"$wine" reg query "$key" >/dev/null 2>&1 && fail "the uninstall left its registry key"
[ "$(registry_mentions)" = "$mentions_before" ] ||
  fail "the uninstall left registry lines that name the program: $(cat "$WINEPREFIX"/*.reg | grep -i reactance)"
say "uninstalled: no file, shortcut or registry key left"
