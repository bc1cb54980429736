#!/usr/bin/env bash
# The Debian package as a player gets it (CI runs this after `make test`; it needs root):
# build it, install it with apt, start the installed game once under Xvfb with its menu entry's
# command, remove it, and check that nothing of ours is left outside the player's folder.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  echo "ci-package-check.sh: run it as root: it installs and removes the package" >&2
  exit 2
fi
if dpkg-query -W -f='${db:Status-Abbrev}' quibbet-clicker 2>/dev/null | grep -q '^[ihr]'; then
  echo "ci-package-check.sh: quibbet-clicker is already installed here; not touching it" >&2
  exit 2
fi

make package
# The game builds without a compiler warning: a player's first `make run` must not look failed.
if grep -n 'warning:' build/play.log >&2; then
  echo "ci-package-check.sh: the play build warned (build/play.log)" >&2
  exit 1
fi
deb=$(ls -t "$PWD"/build/play/quibbet-clicker_*.deb | head -n 1)
echo "== installing $deb"
trap 'apt-get remove -y -qq quibbet-clicker >/dev/null 2>&1 || true' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
owned=$(mktemp)
dpkg-query -L quibbet-clicker > "$owned"

echo "== the installed game, started from its menu entry"
/usr/bin/python3 tests/install/test_install.py --installed /usr

echo "== removing it"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quibbet-clicker >/dev/null
trap - EXIT
status=$(dpkg-query -W -f='${db:Status-Abbrev}' quibbet-clicker 2>/dev/null || true)
left=()
[ -z "$status" ] || [ "${status:0:1}" = u ] || left+=("package state '$status'")
while IFS= read -r path; do
  # Shared folders (/usr/share/icons/...) stay; our files and our own folders must go.
  if [ -e "$path" ] && { [ ! -d "$path" ] || [[ $path == *quibbet* ]]; }; then
    left+=("$path")
  fi
done < "$owned"
rm -f "$owned"
if [ ${#left[@]} -gt 0 ]; then
  printf 'left after removal: %s\n' "${left[@]}" >&2
  exit 1
fi
echo "package check passed: installed, played, removed without a trace"
