# Debian's source packages for the cross builds (Windows, the browser), which compile
# zlib, giflib, libdeflate and the like themselves. Sourced by their install-tools.sh and
# build-deps.sh; defines functions only.

# Whether apt has any deb-src entries.
have_deb_src() {
  grep -rqsE '^Types:.*deb-src|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/
}

# Adds deb-src entries derived from the machine's own deb entries, as $SUDO, and says so
# with how to remove them; sets added_src=1 when it wrote any. WHAT names the build that
# needs them.
add_deb_src() {
  local what=$1 tmp f
  added_src=0
  tmp=$(mktemp)
  # deb822 files: copy each enabled "Types: deb" stanza as "Types: deb-src".
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN{RS="";ORS="\n\n"} /(^|\n)Types:[^\n]*deb/ && !/Enabled: *no/ {sub(/Types:[^\n]*/,"Types: deb-src"); print}' "$f" >>"$tmp"
  done
  # One-line files: "deb URI suite comp" becomes "deb-src URI suite comp".
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f" >>"${tmp}.list"
  done
  # mktemp makes 0600 files; apt-get source runs as the user and must read the entries.
  if [ -s "$tmp" ]; then
    $SUDO install -m 0644 "$tmp" /etc/apt/sources.list.d/orvalon-deb-src.sources
    added_src=1
  fi
  if [ -s "${tmp}.list" ]; then
    $SUDO install -m 0644 "${tmp}.list" /etc/apt/sources.list.d/orvalon-deb-src.list
    added_src=1
  fi
  rm -f "$tmp" "${tmp}.list"
  if [ "$added_src" = 1 ]; then
    echo "note: added source-package (deb-src) entries for apt-get source of the $what" \
      "libraries in /etc/apt/sources.list.d/orvalon-deb-src.*; to remove them:" \
      "rm /etc/apt/sources.list.d/orvalon-deb-src.* && apt-get update" >&2
  fi
}

# Unpacks source package PKG below $WORK/src (once) and prints its folder; when the
# newest version's files are gone from the mirror (a security update can 404), the older
# versions are tried in turn.
fetch_src() {
  local pkg=$1 dir log
  dir=$(ls -d "$WORK/src/$pkg"-*/ 2>/dev/null | head -1 || true)
  if [ -n "$dir" ]; then echo "${dir%/}"; return; fi
  log="$WORK/apt-source-$pkg.log"
  ( cd "$WORK/src"
    if ! apt-get source -qq "$pkg" >"$log" 2>&1; then
      for v in $(apt-cache showsrc "$pkg" 2>>"$log" | awk '/^Version:/{print $2}' | sort -rV); do
        rm -f "$pkg"_*
        apt-get source -qq "$pkg=$v" >>"$log" 2>&1 && break
      done
    fi ) >&2
  dir=$(ls -d "$WORK/src/$pkg"-*/ 2>/dev/null | head -1 || true)
  if [ -z "$dir" ]; then
    # apt's own words say what is wrong (no deb-src entries, an unreadable list, no network).
    echo "apt-get source $pkg failed:" >&2
    sed 's/^/  /' "$log" >&2
    exit 1
  fi
  echo "${dir%/}"
}
