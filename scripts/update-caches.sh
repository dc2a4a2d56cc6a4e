#!/usr/bin/env bash
# After `make install` into PREFIX (not staged): brings up to date what makes the installed
# files count on the desktop:
#   - the shared MIME database of PREFIX/share/mime (the types of these pictures);
#   - the dynamic linker's cache, so that programs and Python find liborvalon (as root);
#   - GdkPixbuf's loaders cache, so that GTK programs use the loader. A loader outside
#     GdkPixbuf's own folder (PREFIX=/usr/local) is found only when the cache names it:
#     the cache is written anew from the system's loaders and ours. PIXBUF_CACHE names
#     another cache file to write instead of the system's.
# Usage: scripts/update-caches.sh PREFIX
set -euo pipefail
prefix=$1
if command -v update-mime-database >/dev/null 2>&1; then
  update-mime-database "$prefix/share/mime"
fi
if [ "$(id -u)" = 0 ] && command -v ldconfig >/dev/null 2>&1; then
  ldconfig
fi
module=$(find "$prefix"/lib* -name libpixbufloader-orvalon.so -print -quit 2>/dev/null || true)
query=$(pkg-config --variable=gdk_pixbuf_query_loaders gdk-pixbuf-2.0 2>/dev/null || true)
[ -n "$module" ] && [ -x "$query" ] || exit 0
system=$(pkg-config --variable=gdk_pixbuf_moduledir gdk-pixbuf-2.0)
cache=${PIXBUF_CACHE:-$(pkg-config --variable=gdk_pixbuf_cache_file gdk-pixbuf-2.0)}
loaders=("$system"/*.so)
[ "$(dirname "$module")" -ef "$system" ] || loaders+=("$module")
"$query" "${loaders[@]}" >"$cache.new"
chmod 644 "$cache.new"
mv "$cache.new" "$cache"
echo "GdkPixbuf loaders cache: $cache"
