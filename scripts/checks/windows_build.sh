#!/usr/bin/env bash
# The native Windows program built and packed as Windows users get it: the
# x86-64 and i686 builds warning-free (MinGW-w64), a zip for each
# (reactance-<version>-win64.zip and -win32.zip) that holds the one static,
# stripped executable, and reactance-<version>-setup.exe beside them, made by
# CPack's NSIS generator. What the executables carry: windows_resources.sh; the
# installer under wine: windows_install.sh; the program: windows_run.sh.
# Usage: windows_build.sh [BUILD_DIR]
# shellcheck source=scripts/lib/check.sh
source "$(dirname "$0")/../lib/check.sh"
# shellcheck source=scripts/lib/windows.sh
source "$root/scripts/lib/windows.sh"
require makensis nsis

say "building and packing for x86-64 and i686"
pack_windows x86_64 "ZIP;NSIS"
# Not packed, but built with the program so that it keeps building: the floor
# of the start-up bench (bench/windows_start.sh).
build_windows x86_64 reactance-start-floor
pack_windows i686 ZIP
for arch in x86_64 i686; do
  unzip_windows "$arch"
  format=$(x86_64-w64-mingw32-objdump -f "$exe")
  case $arch in
    x86_64) [[ $format == *pei-x86-64* ]] || fail "the win64 zip holds no 64-bit program" ;;
    i686) [[ $format == *pei-i386* ]] || fail "the win32 zip holds no 32-bit program" ;;
  esac
  say "$(basename "$(dirname "$exe")").zip: reactance.exe, $(stat -c %s "$exe") bytes"
done
setup=$windows_out/build-x86_64/reactance-$version-setup.exe
[ -f "$setup" ] || fail "no installer $setup"
[[ $(x86_64-w64-mingw32-objdump -f "$setup") == *pei-* ]] || fail "the installer is no program"
say "$(basename "$setup"): $(stat -c %s "$setup") bytes"
