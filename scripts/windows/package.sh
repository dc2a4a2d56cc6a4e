#!/usr/bin/env bash
# Packs the Windows build (make windows) into build/windows/orvalon-VERSION-win64.zip: the
# Lister plug-in with the pluginst.inf that Total Commander installs it from, the tool,
# the thumbnail provider, the library with its header, import library and export list,
# README.txt and LICENSE.txt. VERSION is the project's version, the one the tool's
# --version prints. The archive is reproducible: the same files in the same order with
# the same fixed time and attributes, so that two builds of the same tree give the same
# bytes. The programs are stripped of their symbol tables (half their size).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
BUILD=build/windows
CACHE=${ORVALON_CACHE:-$HOME/.cache/orvalon}
LICENSES="$CACHE/mingw-deps/licenses"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
[ -n "$version" ] || { echo "package.sh: no project version in $BUILD/CMakeCache.txt" >&2; exit 1; }
zip="$BUILD/orvalon-$version-win64.zip"
stage="$BUILD/package"
rm -rf "$stage"
mkdir -p "$stage"

# strip writes a new time into the PE header, unless SOURCE_DATE_EPOCH names one: the
# archive's fixed time, 2000-01-01 00:00:00 UTC.
for f in OrvalonWLX.wlx64 orvalon.exe OrvalonThumbs.dll liborvalon.dll; do
  SOURCE_DATE_EPOCH=946684800 x86_64-w64-mingw32-strip -o "$stage/$f" "$BUILD/$f"
done
cp "$BUILD/liborvalon.dll.a" "$BUILD/liborvalon.def" "$BUILD/capi/include/orvalon.h" "$stage/"

# Windows text files: CRLF line ends.
crlf() { sed 's/$/\r/' "$@"; }
crlf >"$stage/pluginst.inf" <<INF
[plugininstall]
description=Orvalon $version: pictures of old home computers (ZX Spectrum, Atari ST, C64, Amiga and more), shown as the machines showed them
type=wlx
file=OrvalonWLX.wlx64
defaultdir=Orvalon
version=$version
INF
sed "s/@VERSION@/$version/" scripts/windows/package/README.txt | crlf >"$stage/README.txt"

# The project's licence when the tree has one, then the notices of the libraries linked
# into the programs.
for f in "$LICENSES/giflib.txt" "$LICENSES/libdeflate.txt" /usr/share/doc/libz-mingw-w64-dev/copyright \
  /usr/share/doc/mingw-w64-common/copyright; do
  [ -f "$f" ] || { echo "package.sh: $f is missing (make windows keeps the licences)" >&2; exit 1; }
done
{
  if [ -f LICENSE ]; then cat LICENSE; echo; fi
  echo "The programs and libraries of this archive are built with these libraries, linked in"
  echo "statically. Their licences follow."
  notice() { printf '\n==== %s ====\n\n' "$1"; cat "$2"; }
  notice "giflib (GIF writing)" "$LICENSES/giflib.txt"
  notice "libdeflate (PNG compression)" "$LICENSES/libdeflate.txt"
  notice "zlib (Debian's copyright file of libz-mingw-w64)" /usr/share/doc/libz-mingw-w64-dev/copyright
  notice "The MinGW-w64 runtime and winpthreads (Debian's copyright file of mingw-w64)" \
    /usr/share/doc/mingw-w64-common/copyright
  printf '\n==== The GCC runtime (libstdc++, libgcc) ====\n\n'
  echo "GCC's runtime libraries are under the GNU General Public License version 3 with the"
  echo "GCC Runtime Library Exception, which lets programs compiled with GCC be distributed"
  echo "under terms of their own: https://www.gnu.org/licenses/gcc-exception-3.1.html"
} | crlf >"$stage/LICENSE.txt"

# The order Total Commander users read first: the plug-in and its installer, then the
# rest. Debian's Python writes exactly what it is given with zipfile (no extra fields, no
# owner).
rm -f "$zip"
/usr/bin/python3 - "$zip" "$stage" <<'PY'
import os, sys, zipfile
archive, stage = sys.argv[1], sys.argv[2]
order = ["OrvalonWLX.wlx64", "pluginst.inf", "README.txt", "LICENSE.txt", "orvalon.exe",
         "OrvalonThumbs.dll", "liborvalon.dll", "orvalon.h", "liborvalon.dll.a",
         "liborvalon.def"]
missing = sorted(set(order) ^ set(os.listdir(stage)))
if missing:
    sys.exit("package: files not in the list or not built: " + ", ".join(missing))
with zipfile.ZipFile(archive + ".part", "w") as out:
    for name in order:
        info = zipfile.ZipInfo(name, date_time=(2000, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 0  # MS-DOS: attributes as Windows reads them
        info.external_attr = 0x20  # "archive", an ordinary file
        with open(os.path.join(stage, name), "rb") as f:
            out.writestr(info, f.read(), compresslevel=9)
os.replace(archive + ".part", archive)
PY
echo "Packed $zip ($(stat -c %s "$zip") bytes)"
