#!/usr/bin/env bash
# Builds the browser's page and module into build/web (index.html, orvalon.js,
# orvalon.wasm). The static WebAssembly libraries it needs are built once into a cache
# folder (ORVALON_CACHE, default ~/.cache/orvalon) that later builds reuse.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
CACHE=${ORVALON_CACHE:-$HOME/.cache/orvalon}
DEPS="$CACHE/wasm-deps"
# emscripten's tools run on Debian's node, which finds Debian's JavaScript modules there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
scripts/web/install-tools.sh
scripts/web/build-deps.sh "$DEPS"
if [ ! -f build/wasm/build.ninja ]; then
  cmake --preset web -Wno-dev -DDEPS_PREFIX="$DEPS" >/dev/null
fi
cmake --build --preset web -j "$(nproc)"
# The wasm travels compressed: its size as served is what a visitor waits for.
raw=$(stat -c %s build/web/orvalon.wasm)
packed=$(gzip -9 -c build/web/orvalon.wasm | wc -c)
echo "build/web: index.html, orvalon.js, orvalon.wasm ($((raw / 1024)) KB, $((packed / 1024)) KB gzip'd)"
if [ "$packed" -gt $((450 * 1024)) ]; then
  echo "orvalon.wasm is above 450 KB gzip'd" >&2
  exit 1
fi
