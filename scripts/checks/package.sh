#!/usr/bin/env bash
# Builds the Debian package with CPack from the build folder given as $1 and
# checks it without installing it: exactly the expected files, the declared
# dependencies, and the desktop files as the validators see them inside it.
# scripts/clean-root-install.sh goes further and installs it into a fresh
# Debian root (slow, needs a Debian mirror).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: package.sh BUILD_DIR}" && pwd)

if [ ! -f "$build/CPackConfig.cmake" ] || [ ! -f "$root/ui/CMakeLists.txt" ]; then
  echo "package: SKIPPED (no Qt program in this build)"
  exit 0
fi

out="$build/package"
rm -rf "$out"
cmake --build "$build" -j2 >/dev/null
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
shopt -s nullglob
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "package: expected one .deb in $out, found ${#debs[@]}"; exit 1; }
deb=${debs[0]}
fail=0

# The desktop id comes from the site name the build was configured with.
desktops=("$build"/res/*.desktop)
id=$(basename "${desktops[0]}" .desktop)
expected=(
  usr/bin/reactance
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  usr/share/icons/hicolor/scalable/apps/reactance.svg
)
[ -f "$root/cli/CMakeLists.txt" ] && expected+=(usr/bin/reactance-cli)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/reactance.png")
done
want=$(printf '%s\n' "${expected[@]}" | sort)
have=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
if [ "$want" != "$have" ]; then
  echo "package: files differ from the expected list (< expected, > in the package):"
  diff <(echo "$want") <(echo "$have") || true
  fail=1
fi
# Programs executable, data files not.
while read -r mode path; do
  case "$path" in
    ./usr/bin/*) [[ $mode == -rwxr-xr-x ]] || { echo "package: $path is $mode"; fail=1; } ;;
    *) [[ $mode == -rw-r--r-- ]] || { echo "package: $path is $mode"; fail=1; } ;;
  esac
done < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $6}')

field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(field Package)" = reactance ] || { echo "package: Package is '$(field Package)'"; fail=1; }
[ "$(field Version)" = "$version" ] || { echo "package: Version '$(field Version)' is not '$version'"; fail=1; }
[ -n "$(field Maintainer)" ] || { echo "package: no Maintainer"; fail=1; }
[ -n "$(field Description)" ] || { echo "package: no Description"; fail=1; }
# Package names of a relation field, one a line, without versions.
names() { field "$1" | tr ',|' '\n\n' | sed -E 's/^ +//; s/[ (].*//' | grep -v '^$' || true; }
depends=$(field Depends)
# What dpkg-shlibdeps must have found for the Qt program.
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  names Depends | grep -qxF "$lib" || { echo "package: Depends lacks $lib: $depends"; fail=1; }
done
names Recommends | grep -qxF fonts-wine || { echo "package: Recommends lacks fonts-wine"; fail=1; }

# The desktop entry and the metainfo as installed, with their icon.
tree="$out/tree"
dpkg-deb -x "$deb" "$tree"
if command -v desktop-file-validate >/dev/null; then
  report=$(desktop-file-validate "$tree/usr/share/applications/$id.desktop" 2>&1) || fail=1
  grep -Eq 'error:|warning:' <<<"$report" && { echo "$report"; fail=1; }
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate-tree --no-net --override=url-not-secure=pedantic "$tree" >"$out/validate-tree.txt" 2>&1 ||
    { cat "$out/validate-tree.txt"; fail=1; }
fi
icon=$(sed -n 's/^Icon=//p' "$tree/usr/share/applications/$id.desktop")
exec=$(sed -n 's/^Exec=//p' "$tree/usr/share/applications/$id.desktop")
[ -f "$tree/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || { echo "package: no icon '$icon'"; fail=1; }
[ -x "$tree/usr/bin/${exec%% *}" ] || { echo "package: Exec '$exec' is not in /usr/bin"; fail=1; }

if [ $fail -ne 0 ]; then
  echo "package: FAILED ($deb)"
  exit 1
fi
echo "package: $(basename "$deb") holds ${#expected[@]} files; Depends: $depends"
