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
have_deb_src() {
  grep -rqsE '^Types:.*deb-src|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/
}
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
if ! have_deb_src; then
  # The machine's own deb entries as deb-src: deb822 stanzas and one-line entries.
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN{RS="";ORS="\n\n"} /(^|\n)Types:[^\n]*deb/ && !/Enabled: *no/ {sub(/Types:[^\n]*/,"Types: deb-src"); print}' "$f" >>"$tmp"
  done
  [ -s "$tmp" ] && $SUDO install -m 0644 "$tmp" /etc/apt/sources.list.d/orvalon-deb-src.sources
  : >"$tmp"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f" >>"$tmp"
  done
  [ -s "$tmp" ] && $SUDO install -m 0644 "$tmp" /etc/apt/sources.list.d/orvalon-deb-src.list
  rm -f "$tmp"
fi
$SUDO apt-get update -q
if [ -n "$missing" ]; then
  echo "installing:$missing"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi
