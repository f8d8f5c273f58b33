#!/usr/bin/env bash
# Installs whatever is missing for `run` (build and start), `web` (build and
# serve the web page) or `test` (every test)
# on Debian 12, as root or through sudo.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=${1:-run}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

lists=("$here/packages-run.txt")
[ "$mode" = test ] && lists+=("$here/packages-test.txt")
# The web page needs its own few (run.sh --web), not the desktop program's.
[ "$mode" = web ] && lists=("$here/packages-web.txt")
# A line is a package name, optionally followed by a command that the package
# brings: such a package is left out where that command is there already (the
# npm that comes with another build of node, which Debian's npm conflicts with).
missing=()
while read -r package command; do
  case "$package" in ''|'#'*) continue ;; esac
  if [ -n "$command" ] && command -v "$command" >/dev/null 2>&1; then continue; fi
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done < <(cat "${lists[@]}")

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

# The tests read numbers under a Russian locale, whose decimal separator is ",".
if [ "$mode" = test ] && ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  $sudo sed -i -E 's/^# *(ru_RU\.UTF-8 UTF-8|en_US\.UTF-8 UTF-8)/\1/' /etc/locale.gen
  $sudo locale-gen >/dev/null
fi
