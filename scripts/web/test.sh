#!/usr/bin/env bash
# The browser's tests: the module in Node against the tool on every sample, then the page
# in Debian's headless Chromium driven by puppeteer-core (installed from its lock file into
# build/web-test, where the screenshots stay too). With "bench", the page's benchmark instead.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
scripts/web/install-tools.sh test
OUT=build/web-test
mkdir -p "$OUT"
if ! cmp -s tests/web/package-lock.json "$OUT/package-lock.json" || [ ! -d "$OUT/node_modules" ]; then
  cp tests/web/package.json tests/web/package-lock.json "$OUT/"
  ( cd "$OUT" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error )
fi
export ORVALON_TOOL=${ORVALON_TOOL:-build/debug/orvalon} ORVALON_WEB_TEST_OUT=$OUT
if [ "${1:-}" = bench ]; then
  exec node bench/web-bench.mjs
fi
node --test tests/web/module.test.mjs tests/web/page.test.mjs
echo "screenshots: $OUT/page-*.png"
