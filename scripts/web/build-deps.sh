#!/usr/bin/env bash
# Builds static WebAssembly zlib, giflib and libdeflate with emscripten from Debian's
# source packages into PREFIX (emscripten's own ports would be downloaded). PREFIX is a
# cache: when it is complete, nothing is done.
# Usage: build-deps.sh PREFIX
set -euo pipefail
PREFIX=$(realpath -m "$1")
WORK="$PREFIX.work"
STAMP="$PREFIX/.complete-v1"
[ -f "$STAMP" ] && exit 0
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$WORK/src" "$PREFIX/include" "$PREFIX/lib"
T=$SECONDS
step() { echo "[web deps] $1: $((SECONDS - T)) s"; T=$SECONDS; }

. "$(dirname "$0")/../debian-sources.sh"

ZLIB_SRC=$(fetch_src zlib)
GIF_SRC=$(fetch_src giflib)
DEFLATE_SRC=$(fetch_src libdeflate)
step "sources"

# Each library is its C files compiled into one archive; no configure step runs.
archive() {  # name srcdir include-dir files...
  local name=$1 src=$2 inc=$3; shift 3
  mkdir -p "$WORK/build-$name"
  ( cd "$WORK/build-$name"
    for f in "$@"; do
      emcc -O2 -c "$src/$f" -I"$inc" -o "$(basename "${f%.c}").o"
    done
    rm -f "lib$name.a"
    emar rcs "lib$name.a" ./*.o )
  cp "$WORK/build-$name/lib$name.a" "$PREFIX/lib/"
}

# The core packs and unpacks buffers only: the gz* file functions stay out.
archive z "$ZLIB_SRC" "$ZLIB_SRC" adler32.c compress.c crc32.c deflate.c infback.c inffast.c \
  inflate.c inftrees.c trees.c uncompr.c zutil.c
cp "$ZLIB_SRC/zlib.h" "$ZLIB_SRC/zconf.h" "$PREFIX/include/"
step "zlib"

archive gif "$GIF_SRC" "$GIF_SRC" dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c \
  gif_hash.c openbsd-reallocarray.c quantize.c
cp "$GIF_SRC/gif_lib.h" "$PREFIX/include/"
step "giflib"

# The portable C files only: WebAssembly has no CPU features to probe.
( cd "$DEFLATE_SRC" && ls lib/*.c ) >"$WORK/deflate-files"
# shellcheck disable=SC2046
archive deflate "$DEFLATE_SRC" "$DEFLATE_SRC" $(cat "$WORK/deflate-files")
cp "$DEFLATE_SRC/libdeflate.h" "$PREFIX/include/"
step "libdeflate"
rm -rf "$WORK"
touch "$STAMP"
