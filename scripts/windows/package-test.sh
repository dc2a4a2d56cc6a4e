#!/usr/bin/env bash
# The Windows package as a user gets it: the archive is built twice to the same bytes,
# unpacked with unzip, its list and pluginst.inf checked as Total Commander reads them
# (section [plugininstall], its keys, the version the unpacked tool prints), and README.txt
# gives the plug-in's detect string. Then, in a fresh Wine prefix: regsvr32 registers the
# unpacked thumbnail provider, the registry holds its entries for a few extensions (and
# leaves another program's provider and file type alone), QoThumbsCheck.exe plays
# Explorer against it (named and nameless streams of pictures compared with the native
# tool's thumbnails at 96 and 256 pixels, noise, cut files, failing and oversized
# streams), regsvr32 /u leaves the user's classes exactly as they were; and a C program
# built against the unpacked liborvalon.dll (through liborvalon.dll.a, and through an
# import library made from liborvalon.def as MSVC's lib makes one) decodes pictures to
# the native tool's pixels.
# Needs the native debug build (make build) and the package (make windows-package).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
NATIVE=build/debug
BUILD=build/windows
WORK="$ROOT/$BUILD/package-check"
rm -rf "$WORK"
mkdir -p "$WORK/files" "$WORK/expected"
fail=0
check() {  # check CONDITION-STATUS TEXT
  if [ "$1" = 0 ]; then echo "PASS $2"; else echo "FAIL $2"; fail=1; fi
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
zip="$BUILD/orvalon-$version-win64.zip"
cp "$zip" "$WORK/first.zip"
sleep 1  # a time that leaks into the archive would differ now
scripts/windows/package.sh >/dev/null
cmp -s "$WORK/first.zip" "$zip"
check $? "two builds of $(basename "$zip") give the same bytes"

# What Total Commander unpacks: these files, in this order.
unpacked="$WORK/unpacked"
unzip -q "$zip" -d "$unpacked"
expected_list="OrvalonWLX.wlx64 pluginst.inf README.txt LICENSE.txt orvalon.exe OrvalonThumbs.dll liborvalon.dll orvalon.h liborvalon.dll.a liborvalon.def"
[ "$(unzip -Z1 "$zip" | tr '\n' ' ')" = "$expected_list " ]
check $? "the archive holds $expected_list"

# pluginst.inf as Total Commander reads it: an INI file with CRLF line ends whose
# [plugininstall] section names the plug-in's type, file, folder and version.
inf="$unpacked/pluginst.inf"
ini() { tr -d '\r' <"$inf" | awk -F= -v key="$1" '/^\[/{s=$0} s=="[plugininstall]" && $1==key {sub(/^[^=]*=/,""); print}'; }
[ "$(tr -d '\r' <"$inf" | grep '^\[')" = "[plugininstall]" ] && [ "$(grep -c $'\r$' "$inf")" = "$(wc -l <"$inf")" ]
check $? "pluginst.inf: one section, [plugininstall], with CRLF line ends"
[ -n "$(ini description)" ] && [ "$(ini type)" = wlx ] && [ "$(ini file)" = OrvalonWLX.wlx64 ] &&
  [ -f "$unpacked/$(ini file)" ] && [ "$(ini defaultdir)" = Orvalon ]
check $? "pluginst.inf: description, type=wlx, file=OrvalonWLX.wlx64 (in the archive), defaultdir=Orvalon"
detect=$(sed -n 's/^constexpr char kDetectString\[\] = "\(.*\)";$/\1/p' plugin/QoPluginExports.cpp)
[ -n "$detect" ] && grep -qF "$detect" "$unpacked/README.txt" && grep -q "regsvr32 OrvalonThumbs.dll" "$unpacked/README.txt"
check $? "README.txt gives the detect string $detect and how to register the thumbnail provider"

# Pictures for the thumbnail provider, with the native tool's thumbnails: the demo pictures
# (and a real sample of each kind when present) named and nameless, noise, cut files.
"$NATIVE/orvalon-demo-pictures" "$WORK/demo" >/dev/null
cp "$WORK/demo/blocks.pi1" "$WORK/demo/rings.scr" "$WORK/demo/rings.iff" "$WORK/files/"
samples=${ORVALON_SAMPLES:-$ROOT/../shared/samples}
for pattern in "atarist/*.[Pp][Ii]1" "zxspectrum/*.scr" "amiga/*.[Ii][Ff][Ff]"; do
  f=$(ls "$samples"/$pattern 2>/dev/null | head -n1 || :)
  [ -n "$f" ] && cp "$f" "$WORK/files/sample-$(basename "$f")"
done
manifest="$WORK/manifest.tsv"
: >"$manifest"
for f in "$WORK"/files/*; do
  name=$(basename "$f")
  nameless="$WORK/expected/nameless-${name//./-}"  # no extension: told by content alone
  cp "$f" "$nameless"
  for side in 96 256; do
    "$NATIVE/orvalon" thumbnail "$f" --size ${side}x$side -o "$WORK/expected/$name.$side.png" >/dev/null
    printf '%s\t1\t%s\t%s\n' "$f" $side "$WORK/expected/$name.$side.png" >>"$manifest"
    if "$NATIVE/orvalon" thumbnail "$nameless" --size ${side}x$side -o "$nameless.$side.png" >/dev/null 2>&1; then
      printf '%s\t0\t%s\t%s\n' "$f" $side "$nameless.$side.png" >>"$manifest"
    else
      printf '%s\t0\t%s\tfail\n' "$f" $side >>"$manifest"
    fi
  done
  size=$(stat -c %s "$f")
  head -c $((size / 2)) "$f" >"$WORK/files/cut-$name"
  head -c 100 "$f" >"$WORK/files/head-$name"
  printf '%s\t1\t96\tany\n' "$WORK/files/cut-$name" "$WORK/files/head-$name" >>"$manifest"
done
head -c 5000 /dev/urandom >"$WORK/files/noise.bin"
head -c 32034 /dev/urandom >"$WORK/files/noise.pi1"
printf '%s\t0\t96\tfail\n' "$WORK/files/noise.bin" >>"$manifest"
printf '%s\t1\t256\tany\n' "$WORK/files/noise.pi1" >>"$manifest"

# A C program of someone else's against the unpacked header and DLL, linked once through
# the MinGW import library and once through one made from the export list.
CC=x86_64-w64-mingw32-gcc-posix
cflags=(-std=c99 -Wall -Wextra -Werror -O2 -I"$unpacked" tests/windows/capi/QoDllCheck.c)
$CC "${cflags[@]}" "$unpacked/liborvalon.dll.a" -o "$unpacked/QoDllCheck.exe"
x86_64-w64-mingw32-dlltool -d "$unpacked/liborvalon.def" -D liborvalon.dll -l "$WORK/liborvalon.lib"
$CC "${cflags[@]}" "$WORK/liborvalon.lib" -o "$unpacked/QoDllCheckDef.exe"
for f in "$WORK"/demo/blocks.pi1 "$WORK"/demo/rings.scr "$WORK"/demo/rings.iff "$WORK"/files/sample-*; do
  [ -f "$f" ] && "$NATIVE/orvalon" convert "$f" --native -o "$WORK/expected/$(basename "$f").native.png" >/dev/null
done

# A fresh prefix: nothing of an earlier run's registrations.
export WINEPREFIX="$WORK/prefix"
set +e
scripts/windows/wine-session.sh bash -c '
  unpacked=$0 work=$1 manifest=$2 version=$3 BUILD=$4
  fail=0
  check() { if [ "$1" = 0 ]; then echo "PASS $2"; else echo "FAIL $2"; fail=1; fi; }
  thumb="{e357fccd-a995-4576-b01f-234630154e96}"
  classes="HKEY_CURRENT_USER\\Software\\Classes"
  value() { wine reg query "$1" /ve 2>/dev/null | tr -d "\r" | awk -F"    " "/REG_SZ/{print \$NF}"; }

  [ "$(wine "$unpacked/orvalon.exe" --version | tr -d "\r")" = "orvalon $version" ]
  check $? "the unpacked orvalon.exe --version prints the version of pluginst.inf and the archive name, $version"

  # Another program has a thumbnail provider for .neo (in the machine'"'"'s classes) and
  # a file type of its own for .pcx (in the user'"'"'s).
  wine reg add "HKLM\\Software\\Classes\\.neo\\ShellEx\\$thumb" /ve /d "{00000000-1111-2222-3333-444444444444}" /f >/dev/null
  wine reg add "$classes\\.pcx" /ve /d pcxfile /f >/dev/null
  wine regedit /E "$work/before.reg" "$classes"
  wine regsvr32 /s "$unpacked/OrvalonThumbs.dll"
  check $? "regsvr32 OrvalonThumbs.dll"
  clsid=$(value "$classes\\.pi1\\ShellEx\\$thumb")
  server=$(value "$classes\\CLSID\\$clsid\\InprocServer32")
  [ -n "$clsid" ] && [ "$(wine winepath -u "$server" 2>/dev/null)" = "$(realpath "$unpacked/OrvalonThumbs.dll")" ]
  check $? "the class $clsid is the unpacked OrvalonThumbs.dll ($server)"
  for ext in .scr .iff .pcx; do
    [ "$(value "$classes\\$ext\\ShellEx\\$thumb")" = "$clsid" ]
    check $? "$ext has the provider as its thumbnail handler"
  done
  [ "$(value "$classes\\.pcx")" = pcxfile ] && ! wine reg query "$classes\\.neo" >/dev/null 2>&1
  check $? "the file type of .pcx stays, and .neo keeps the other provider"

  # Windows merges the user'"'"'s classes into HKEY_CLASSES_ROOT, where COM looks a class up;
  # Wine'"'"'s view holds the machine'"'"'s alone, so the class is copied there for the check.
  wine reg copy "$classes\\CLSID\\$clsid" "HKLM\\Software\\Classes\\CLSID\\$clsid" /s /f >/dev/null
  wine "$BUILD/QoThumbsCheck.exe" .pi1 "$manifest" | grep -v "^PASS"
  check "${PIPESTATUS[0]}" "the thumbnail provider through COM (QoThumbsCheck.exe)"
  wine reg delete "HKLM\\Software\\Classes\\CLSID\\$clsid" /f >/dev/null

  wine regsvr32 /s /u "$unpacked/OrvalonThumbs.dll"
  check $? "regsvr32 /u OrvalonThumbs.dll"
  wine regedit /E "$work/after.reg" "$classes"
  cmp -s "$work/before.reg" "$work/after.reg"
  check $? "unregistering leaves the user'"'"'s classes exactly as they were"

  for exe in QoDllCheck QoDllCheckDef; do
    for f in "$work"/expected/*.native.png; do
      name=$(basename "$f" .native.png)
      source=$(ls "$work"/demo/"$name" "$work"/files/"$name" 2>/dev/null | head -n1)
      wine "$unpacked/$exe.exe" "$source" "$work/$exe-$name.pam" || { check 1 "$exe.exe decodes $name"; continue; }
    done
  done
  exit $fail
' "$unpacked" "$WORK" "$manifest" "$version" "$BUILD"
[ $? = 0 ] || fail=1
set -e

# The C programs' pixels against the native tool's (RGBA at the machine's resolution).
/usr/bin/python3 - "$WORK" <<'PY' || fail=1
import glob, os, sys
from PIL import Image
work = sys.argv[1]
bad = 0
for png in sorted(glob.glob(os.path.join(work, "expected", "*.native.png"))):
    name = os.path.basename(png)[: -len(".native.png")]
    want = Image.open(png).convert("RGBA")
    for exe in ("QoDllCheck", "QoDllCheckDef"):
        pam = os.path.join(work, "%s-%s.pam" % (exe, name))
        ok = False
        if os.path.exists(pam):
            data = open(pam, "rb").read()
            header, _, pixels = data.partition(b"ENDHDR\n")
            fields = dict(l.split(" ", 1) for l in header.decode().splitlines()[1:])
            ok = (int(fields["WIDTH"]), int(fields["HEIGHT"])) == want.size and pixels == want.tobytes()
        print("%s %s.exe over liborvalon.dll gives the native tool's pixels of %s" % ("PASS" if ok else "FAIL", exe, name))
        bad += not ok
sys.exit(1 if bad else 0)
PY
if [ "$fail" = 0 ]; then echo "windows package: all checks passed"; else echo "windows package: FAILED"; fi
exit $fail
