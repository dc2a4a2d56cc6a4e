#!/usr/bin/env bash
# Installs what the browser build needs on Debian 12: emscripten (with its node and
# binaryen), dpkg-dev and deb-src entries for apt-get source; with "test" also Chromium
# for the page's tests. apt runs only when something is missing.
set -euo pipefail
PKGS="emscripten cmake ninja-build dpkg-dev gzip"
# npm comes with Debian's npm package, or with a node that carries its own.
if [ "${1:-}" = test ]; then
  PKGS="$PKGS chromium"
  command -v npm >/dev/null 2>&1 || PKGS="$PKGS npm"
fi
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed || missing="$missing $p"
done
. "$(dirname "$0")/../debian-sources.sh"
[ -z "$missing" ] && have_deb_src && exit 0
SUDO=""
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "The browser build needs, installed as root:" >&2
    [ -n "$missing" ] && echo "  apt-get update && apt-get install -y --no-install-recommends$missing" >&2
    have_deb_src || echo "  deb-src entries in /etc/apt/sources.list.d/ (for apt-get source)" >&2
    exit 1
  fi
  SUDO=sudo
fi
have_deb_src || add_deb_src browser
$SUDO apt-get update -q
if [ -n "$missing" ]; then
  echo "installing:$missing"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi
