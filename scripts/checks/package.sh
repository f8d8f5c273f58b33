#!/usr/bin/env bash
# Builds the Debian package with CPack from the build folder given as $1 and
# checks it without installing it: exactly the expected files, the declared
# dependencies, the desktop files as the validators see them inside it,
# lintian's verdict, where any error or warning fails, and hardening-check's on
# both programs.
# scripts/clean-root-install.sh goes further and installs it into a fresh
# Debian root (slow, needs a Debian mirror).
set -euo pipefail
# shellcheck source=../lib/check.sh
. "$(dirname "$0")/../lib/check.sh"
build=$(cd "$main_build" && pwd)

[ -f "$build/CPackConfig.cmake" ] || skip "no packaging rules in $build"
[ "$(build_setting "$build" REACTANCE_BUILD_UI)" = ON ] || skip "no Qt program in this build"
require dpkg-deb dpkg
require desktop-file-validate desktop-file-utils
require appstreamcli appstream
require lintian lintian
require hardening-check devscripts

out="$build/package"
rm -rf "$out"
cmake --build "$build" -j2 >/dev/null
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; fail "cpack"; }
shopt -s nullglob
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one .deb in $out, found ${#debs[@]}"
deb=${debs[0]}
problems=0

# The desktop id comes from the site name the build was configured with.
desktops=("$build"/res/*.desktop)
id=$(basename "${desktops[0]}" .desktop)
expected=(
  usr/bin/reactance
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  usr/share/icons/hicolor/scalable/apps/reactance.svg
  usr/share/man/man1/reactance.1.gz
  usr/share/doc/reactance/copyright
  usr/share/doc/reactance/changelog.gz
)
if [ "$(build_setting "$build" REACTANCE_BUILD_CLI)" != OFF ]; then
  expected+=(usr/bin/reactance-cli usr/share/man/man1/reactance-cli.1.gz)
fi
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/reactance.png")
done
want=$(printf '%s\n' "${expected[@]}" | sort)
have=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
if [ "$want" != "$have" ]; then
  say "files differ from the expected list (< expected, > in the package):"
  diff <(echo "$want") <(echo "$have") || true
  problems=1
fi
# Programs executable, data files not.
while read -r mode path; do
  case "$path" in
    ./usr/bin/*) [[ $mode == -rwxr-xr-x ]] || { say "$path is $mode"; problems=1; } ;;
    *) [[ $mode == -rw-r--r-- ]] || { say "$path is $mode"; problems=1; } ;;
  esac
done < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $6}')

field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$(field Package)" = reactance ] || { say "Package is '$(field Package)'"; problems=1; }
[ "$(field Version)" = "$version" ] || { say "Version '$(field Version)' is not '$version'"; problems=1; }
[ -n "$(field Maintainer)" ] || { say "no Maintainer"; problems=1; }
[ -n "$(field Description)" ] || { say "no Description"; problems=1; }
# Package names of a relation field, one a line, without versions.
names() { field "$1" | tr ',|' '\n' | sed -E 's/^ +//; s/[ (].*//' | grep -v '^$' || true; }
depends=$(field Depends)
# What dpkg-shlibdeps must have found for the Qt program.
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  names Depends | grep -qxF "$lib" || { say "Depends lacks $lib: $depends"; problems=1; }
done
names Recommends | grep -qxF fonts-wine || { say "Recommends lacks fonts-wine"; problems=1; }

# The desktop entry and the metainfo as installed, with their icon.
tree="$out/tree"
dpkg-deb -x "$deb" "$tree"
report=$(desktop-file-validate "$tree/usr/share/applications/$id.desktop" 2>&1) || problems=1
if grep -Eq 'error:|warning:' <<<"$report"; then
  echo "$report"
  problems=1
fi
appstreamcli validate-tree --no-net --override=url-not-secure=pedantic "$tree" >"$out/validate-tree.txt" 2>&1 ||
  { cat "$out/validate-tree.txt"; problems=1; }
icon=$(sed -n 's/^Icon=//p' "$tree/usr/share/applications/$id.desktop")
exec=$(sed -n 's/^Exec=//p' "$tree/usr/share/applications/$id.desktop")
[ -f "$tree/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || { say "no icon '$icon'"; problems=1; }
[ -x "$tree/usr/bin/${exec%% *}" ] || { say "Exec '$exec' is not in /usr/bin"; problems=1; }

# Every tag lintian has about the package; overrides would be listed in
# usr/share/lintian/overrides/reactance, each with its reason (there are none).
if ! lintian --info --fail-on error,warning --display-level '>=warning' "$deb" >"$out/lintian.txt" 2>&1; then
  cat "$out/lintian.txt"
  problems=1
fi

# Both programs as installed, by Debian's hardening check. A program carries
# the control-flow protection mark only when every object linked into it does,
# the C library's start files included; where those have none (Debian 12: not
# one program of the distribution's own is marked), each object of ours must
# carry the mark instead. Where the compiler has no such protection (outside
# x86) there is nothing to check.
hardening_options=()
if [ "$(build_setting "$build" REACTANCE_CXX_HAS_fcf_protection)" != 1 ]; then
  hardening_options=(--nocfprotection)
else
  compiler=$(build_setting "$build" CMAKE_CXX_COMPILER)
  if ! readelf -n "$("$compiler" -print-file-name=Scrt1.o)" | grep -q 'x86 feature: IBT, SHSTK'; then
    hardening_options=(--nocfprotection)
    objects=0
    while IFS= read -r -d '' object; do
      objects=$((objects + 1))
      readelf -n "$object" | grep -q 'x86 feature: IBT, SHSTK' ||
        { say "no control-flow protection in ${object#"$build"/}"; problems=1; }
    done < <(find "$build/core" "$build/cli" "$build/ui" -name '*.o' -print0 2>/dev/null)
    [ "$objects" -gt 0 ] || { say "no objects to check for control-flow protection"; problems=1; }
    say "the C library's start files carry no control-flow mark; $objects objects of ours checked instead"
  fi
fi
for program in reactance reactance-cli; do
  [ -f "$tree/usr/bin/$program" ] || continue
  if ! hardening-check "${hardening_options[@]}" "$tree/usr/bin/$program" >"$out/hardening-$program.txt" 2>&1; then
    cat "$out/hardening-$program.txt"
    problems=1
  fi
done

[ $problems -eq 0 ] || fail "$deb"
say "$(basename "$deb") holds ${#expected[@]} files; Depends: $depends"
