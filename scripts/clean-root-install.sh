#!/usr/bin/env bash
# Installs the Debian package into a fresh, minimal Debian 12 root, starts the
# program there the way its desktop entry says, then purges it and checks that
# the root is back to what it was. Needs root, debootstrap and a Debian mirror
# (the first one in this machine's apt sources unless MIRROR is set); takes a
# few minutes, so the test run leaves it to people who change the packaging.
#
#   scripts/clean-root-install.sh PACKAGE.deb [ROOT_DIR]
#
# With DISPLAY set to an X server whose socket is in /tmp/.X11-unix the program
# shows its window there for a few seconds (and SCREENSHOT=file.png takes a
# picture of the screen meanwhile, with ImageMagick's import); otherwise it
# runs on Qt's offscreen platform.
set -euo pipefail
deb=$(realpath "${1:?usage: clean-root-install.sh PACKAGE.deb [ROOT_DIR]}")
target=${2:-$(mktemp -d /tmp/reactance-root.XXXXXX)}
suite=bookworm

if [ -z "${MIRROR:-}" ]; then
  MIRROR=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v security | head -n1)
  [ -n "$MIRROR" ] || MIRROR=$(awk '$1 == "deb" && $3 == "'$suite'" {print $2; exit}' /etc/apt/sources.list)
fi
if [ ! -x "$target/usr/bin/apt-get" ]; then
  echo "== debootstrap $suite into $target"
  debootstrap --variant=minbase "$suite" "$target" "$MIRROR" >"$target.debootstrap.log" 2>&1 ||
    { tail -n 20 "$target.debootstrap.log"; exit 1; }
fi

mounts=()
cleanup() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[i]}" || true; done
}
trap cleanup EXIT
mount -t proc proc "$target/proc" && mounts+=("$target/proc")
if [ -d /tmp/.X11-unix ]; then
  mkdir -p "$target/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$target/tmp/.X11-unix" && mounts+=("$target/tmp/.X11-unix")
fi
cp /etc/resolv.conf "$target/etc/resolv.conf"
in_root() { chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

# What the root holds before, less what apt and dpkg keep about themselves.
snapshot() {
  (cd "$target" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./var/cache -o -path ./var/lib/apt \
    -o -path ./var/lib/dpkg -o -path ./var/log \) -prune -o -print | sort)
}
in_root apt-get update -qq
before=$(snapshot)

echo "== install $(basename "$deb")"
cp "$deb" "$target/tmp/package.deb"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/package.deb \
  >"$target.install.log" 2>&1 || { tail -n 30 "$target.install.log"; exit 1; }
echo "packages set up: $(grep -cE '^(Setting up|Unpacking) ' "$target.install.log")"
in_root dpkg -s reactance | grep -E '^(Status|Version|Depends):'

desktop=$(in_root sh -c 'ls /usr/share/applications/*.desktop' | grep -v mimeinfo | head -n1)
exec_line=$(in_root sed -n 's/^Exec=//p' "$desktop")
echo "== start '$exec_line' from $desktop"
platform=offscreen
[ -n "${DISPLAY:-}" ] && platform=xcb
install -d -m 0700 "$target/tmp/runtime"
if [ -n "${SCREENSHOT:-}" ] && [ -n "${DISPLAY:-}" ]; then
  (sleep 3 && import -window root "$SCREENSHOT") &
fi
set +e
in_root env DISPLAY="${DISPLAY:-}" QT_QPA_PLATFORM=$platform XDG_RUNTIME_DIR=/tmp/runtime \
  timeout 5 sh -c "$exec_line" >"$target.run.log" 2>&1
status=$?
set -e
cat "$target.run.log"
if [ $status -ne 124 ]; then
  echo "clean-root-install: the program ended by itself with code $status within 5 s"
  exit 1
fi
wait
echo "still running after 5 s (stopped by timeout): started"
in_root reactance-cli --version 2>/dev/null || true

echo "== purge"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq --autoremove reactance >"$target.purge.log" 2>&1 ||
  { tail -n 30 "$target.purge.log"; exit 1; }
after=$(snapshot)
if [ "$before" != "$after" ]; then
  echo "clean-root-install: the root differs after the purge (< before, > after):"
  diff <(echo "$before") <(echo "$after") || true
  exit 1
fi
echo "clean-root-install: installed, started and purged without a trace in $target"
