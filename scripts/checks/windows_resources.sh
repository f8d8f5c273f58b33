#!/usr/bin/env bash
# What both shipped executables carry, read back from the files with
# python3-pefile (scripts/lib/pe_check.py): a GUI program whose header
# declares Windows 6.0, statically linked and stripped, every imported function
# one that Windows 6.0 has, and MAINICON, the version block and the manifest,
# all in Russian.
# Usage: windows_resources.sh [BUILD_DIR]
# shellcheck source=scripts/lib/check.sh
source "$(dirname "$0")/../lib/check.sh"
# shellcheck source=scripts/lib/windows.sh
source "$root/scripts/lib/windows.sh"
/usr/bin/python3 -c 'import pefile' 2>/dev/null ||
  skip "no pefile for /usr/bin/python3 (package python3-pefile)"

exes=()
for arch in x86_64 i686; do
  pack_windows "$arch" ZIP
  unzip_windows "$arch"
  exes+=("$exe")
done
/usr/bin/python3 "$root/scripts/lib/pe_check.py" "${exes[@]}" | while read -r line; do
  say "$line"
done
