#!/usr/bin/env bash
# The Linux plug-in in the real file manager: Double Commander under Xvfb with a fresh
# configuration that registers build/.../OrvalonWLX.wlx. For one real sample picture of
# each platform module (and, for modules without a sample, the example picture the
# project makes for it), F3 must show the picture with the right pixels (the fitted
# picture on the screen against `orvalon convert` of the file, scaled as the viewer
# scales), N and P go on through ListLoadNext, Escape closes; a file of a screen's size
# that is no picture goes to the host's own viewer on F3 and to the plug-in only when the
# viewer's "Plugins" mode forces it; Quick View (Ctrl+Q) shows a few files; then a round of
# N/P steps must leave the host's resident size flat and the host alive. Every failure
# names the file; screenshots of failures land in WORK/shots.
#   doublecmd-test.sh BUILD-DIR [SAMPLES-DIR]
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../../../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build/qt-debug}" && pwd)
SAMPLES=${2:-${ORVALON_SAMPLES:-$ROOT/../shared/samples}}
STEPS=${ENDURANCE_STEPS:-300}
ALLOWANCE_KB=${RSS_ALLOWANCE_KB:-40960}  # resident size may grow by 40 MiB at most
WORK="$BUILD/doublecmd-test"
ORVALON="$BUILD/orvalon"
CHECK="$BUILD/tests/qo-screen-check"
PLUGIN="$BUILD/OrvalonWLX.wlx"
for f in "$ORVALON" "$CHECK" "$PLUGIN" "$BUILD/orvalon-demo-pictures"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "missing $f (make linux-viewer-test builds it)" >&2; exit 2; }
done
rm -rf "$WORK"
mkdir -p "$WORK/files" "$WORK/native" "$WORK/shots" "$WORK/config"
passed=0
failed=0
pass() { echo "PASS $*"; passed=$((passed + 1)); }
fail() { echo "FAIL $*"; failed=$((failed + 1)); }

# --- The files: one picture per module, numbered in the order the panel lists them.
first() { grep -o "$1" <<<"$2" | head -n1 || :; }
declare -A moduleOf=()
while IFS=$'\t' read -r class module; do moduleOf[$class]=$module; done < <(
  "$ORVALON" formats --json | grep -o '"class": "[^"]*", "platform": "[^"]*", "module": "[^"]*"' |
    sed 's/"class": "\([^"]*\)".*"module": "\([^"]*\)"/\1\t\2/')
declare -A taken=()
list=()
consider() {  # FILE KIND: takes the file when its module has no picture yet
  local f=$1 kind=$2 json class module size
  size=$(stat -c %s "$f")
  [ "$size" -gt 0 ] && [ "$size" -lt 4194304 ] || return 0
  json=$("$ORVALON" info --json "$f" 2>/dev/null) || return 0
  class=$(first '"class": "[^"]*"' "$json" | cut -d'"' -f4)
  module=${moduleOf[$class]:-}
  [ -n "$module" ] && [ -z "${taken[$module]:-}" ] || return 0
  # Colour cycling moves the colours under the camera: a still picture of the module is
  # preferred, a cycling one is checked after the cycling has stopped (never here).
  grep -q '"cycleRanges": \[{' <<<"$json" && return 0
  taken[$module]=1
  list+=("$module|$kind|$f")
}
if [ -d "$SAMPLES" ]; then
  for f in "$SAMPLES"/*/*; do
    case "$f" in *.tsv | *.md) continue ;; esac
    consider "$f" sample
  done
else
  echo "note: no sample folder at $SAMPLES; example pictures only"
fi
"$BUILD/orvalon-demo-pictures" "$WORK/demo" >/dev/null
for f in "$WORK"/demo/*; do
  case "$f" in *.txt) continue ;; esac
  consider "$f" example
done
n=0
files=()
for entry in "${list[@]}"; do
  IFS='|' read -r module kind f <<<"$entry"
  n=$((n + 1))
  name=$(printf '%02d-%s' "$n" "$(basename "$f")")
  cp "$f" "$WORK/files/$name"
  "$ORVALON" convert "$WORK/files/$name" --native -o "$WORK/native/$name.png" >/dev/null 2>&1 ||
    { fail "$name ($module): orvalon convert fails"; continue; }
  aspect=$(first '"aspectIndex": [0-9]*' "$("$ORVALON" info --json "$WORK/files/$name")" | grep -o '[0-9]*$')
  files+=("$name|$aspect|$module|$kind")
done
echo "${#files[@]} pictures, one per module: $(printf '%s\n' "${list[@]}" | grep -c '|sample|') real samples, $(printf '%s\n' "${list[@]}" | grep -c '|example|') example pictures"

# --- The X server and the host with a configuration of its own.
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
dc=
cleanup() {
  stop_host
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
cat >"$WORK/config/doublecmd.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<doublecmd DCVersion="1.0.10" ConfigVersion="13"><Plugins><WlxPlugins><WlxPlugin Enabled="True"><Name>OrvalonWLX</Name><Path>$PLUGIN</Path><DetectString>(SIZE&gt;0)&amp;(SIZE&lt;4194304)</DetectString></WlxPlugin></WlxPlugins></Plugins></doublecmd>
XML
# A wide viewer: pictures of every shape leave checkerboard beside them to find the view by.
cat >"$WORK/config/session.ini" <<INI
[TfrmViewer(1280x800)]
TfrmViewer_Left=0
TfrmViewer_Top=0
TfrmViewer_Width=1260
TfrmViewer_Height=640
TfrmViewer_WindowState=wsNormal
Screen_PixelsPerInch=96

[TfrmMain(1280x800)]
TfrmMain_Left=0
TfrmMain_Top=0
TfrmMain_Width=1270
TfrmMain_Height=780
TfrmMain_WindowState=wsNormal
Screen_PixelsPerInch=96
INI
dc=
main=
start_host() {  # FILE: the host in the file's folder with the cursor on it
  (cd "$WORK" && exec doublecmd --config-dir="$WORK/config" --no-splash "$1" \
    >>"$WORK/doublecmd.log" 2>&1) &
  dc=$!
  main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Double Commander' | head -n1)
  [ -n "$main" ] && sleep 0.5
}
stop_host() {
  [ -n "$dc" ] || return 0
  kill "$dc" 2>/dev/null
  wait "$dc" 2>/dev/null
  dc=
}
alive() { [ -n "$dc" ] && kill -0 "$dc" 2>/dev/null; }
# The host's process: the shell above runs it with exec.
rss() { awk '/^VmRSS/{print $2}' "/proc/$dc/status"; }
key() {  # WINDOW KEY...: the pointer over the window gives it the keys
  local w=$1
  shift
  xdotool mousemove --window "$w" 400 300 && sleep 0.1 && xdotool key --delay 60 "$@"
}
viewer() {  # FILE: the viewer window showing it, waited for
  local path=$1 w=
  for _ in $(seq 60); do
    w=$(xdotool search --onlyvisible --name "^$(sed 's/[][\.*^$]/\\&/g' <<<"$path")\$" 2>/dev/null | head -n1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
shows() {  # NAME WHAT: the screen shows the picture of NAME
  local name=$1 what=$2 aspect result
  aspect=$(printf '%s\n' "${files[@]}" | grep "^$name|" | cut -d'|' -f2)
  if result=$("$CHECK" picture "$WORK/native/$name.png" "$aspect" --timeout 8 \
    --shot "$WORK/shots/last.png" 2>/dev/null); then
    pass "$name: $what ($result)"
  else
    cp "$WORK/shots/last.png" "$WORK/shots/$name.png" 2>/dev/null
    fail "$name: $what: $result (screen: shots/$name.png)"
  fi
}
gone() {  # WINDOW: closed within a few seconds
  for _ in $(seq 40); do xdotool search --onlyvisible --name "." 2>/dev/null | grep -qx "$1" || return 0; sleep 0.1; done
  return 1
}

# --- F3 on each picture, N and P from it, Escape. The host starts on each file, with the
# cursor on it.
count=${#files[@]}
for ((i = 0; i < count; i++)); do
  IFS='|' read -r name _ module kind <<<"${files[$i]}"
  start_host "$WORK/files/$name" || { fail "$name: Double Commander did not open its window"; stop_host; continue; }
  key "$main" F3
  w=$(viewer "$WORK/files/$name") || { fail "$name ($module, $kind): F3 opened no viewer for it"; continue; }
  shows "$name" "F3 ($module, $kind)"
  if [ $((i + 1)) -lt "$count" ]; then
    IFS='|' read -r next _ <<<"${files[$((i + 1))]}"
    key "$w" n
    if viewer "$WORK/files/$next" >/dev/null; then shows "$next" "N from $name"; else fail "$name: N did not go on to $next"; fi
    key "$w" p
    if viewer "$WORK/files/$name" >/dev/null; then shows "$name" "P back from $next"; else fail "$next: P did not go back to $name"; fi
  fi
  key "$w" Escape
  gone "$w" && pass "$name: Escape closes the viewer" || fail "$name: Escape left the viewer open"
  alive || fail "$name: Double Commander is gone"
  stop_host
done
# --- A screen's size of noise, as ROMs and tables of that size are: the plug-in declines
# it, so F3 shows it in the host's own viewer; the viewer's "Plugins" mode (key 7) asks
# again with the show-as-image flag (lcp_forceshow), and the plug-in shows it as the
# 256 x 192 screen it could be. It lies in a folder of its own, out of the way of N and P.
mkdir -p "$WORK/force"
noise="$WORK/force/x.dat"
{ head -c 6144 /dev/urandom; head -c 768 /dev/zero | tr '\0' '8'; } >"$noise"  # black on white
start_host "$noise" || fail "x.dat: Double Commander did not open its window"
if alive; then
  key "$main" F3
  if w=$(viewer "$noise"); then
    result=$("$CHECK" fitted 256 192 28 --timeout 2 2>/dev/null)
    case "$result" in
      "no checkerboard"*) pass "x.dat (noise of a screen's size): F3 leaves it to the host's own viewer" ;;
      *) fail "x.dat (noise of a screen's size): F3 showed it in the plug-in ($result)" ;;
    esac
    key "$w" 7
    if result=$("$CHECK" fitted 256 192 28 --timeout 8 --shot "$WORK/shots/last.png" 2>/dev/null); then
      pass "x.dat: the viewer's Plugins mode (7) forces it into the plug-in as a 256x192 screen ($result)"
    else
      cp "$WORK/shots/last.png" "$WORK/shots/x.dat.png" 2>/dev/null
      fail "x.dat: the viewer's Plugins mode (7) did not show it in the plug-in: $result (screen: shots/x.dat.png)"
    fi
    key "$w" Escape
    gone "$w" || fail "x.dat: Escape left the viewer open"
  else
    fail "x.dat: F3 opened no viewer for it"
  fi
fi
stop_host

IFS='|' read -r firstName _ <<<"${files[0]}"
start_host "$WORK/files/$firstName" || fail "Double Commander did not open its window"

# --- Quick View on a few files: the plug-in inside the main window, following the cursor.
if alive; then
  key "$main" ctrl+q
  for ((i = 0; i < count && i < 4; i++)); do
    IFS='|' read -r name _ <<<"${files[$i]}"
    [ "$i" -gt 0 ] && key "$main" Down
    shows "$name" "Quick View"
  done
  key "$main" ctrl+q
fi

# --- The endurance round: N and P through the folder, the host's memory watched, in a
# host of its own.
stop_host
start_host "$WORK/files/$firstName" || fail "Double Commander did not open its window"
if alive; then
  key "$main" F3
  IFS='|' read -r name _ <<<"${files[0]}"
  w=$(viewer "$WORK/files/$name") || fail "endurance: F3 opened no viewer"
  if [ -n "$w" ]; then
    xdotool mousemove --window "$w" 400 300
    steps=0 index=0 direction=1 start=
    while [ "$steps" -lt "$STEPS" ] && alive; do
      if [ $((index + direction)) -ge "$count" ] || [ $((index + direction)) -lt 0 ]; then
        direction=$((-direction))
      fi
      index=$((index + direction))
      xdotool key $([ "$direction" = 1 ] && echo n || echo p)
      IFS='|' read -r name _ <<<"${files[$index]}"
      viewer "$WORK/files/$name" >/dev/null || { fail "endurance: step $steps did not reach $name"; break; }
      steps=$((steps + 1))
      # Measured once the first pass has loaded every kind of picture.
      [ "$steps" = "$count" ] && start=$(rss)
    done
    sleep 1
    if alive; then
      end=$(rss)
      start=${start:-$end}
      grown=$((end - start))
      message="endurance: $steps N/P steps, resident size $((start / 1024)) MiB after the first pass, $((end / 1024)) MiB at the end (allowance $((ALLOWANCE_KB / 1024)) MiB)"
      [ "$grown" -le "$ALLOWANCE_KB" ] && pass "$message" || fail "$message"
    else
      fail "endurance: Double Commander died after $steps steps (at $name)"
    fi
    key "$w" Escape
  fi
fi
alive && pass "Double Commander is still running" || fail "Double Commander is gone"
grep -q "Unhandled exception" "$WORK/doublecmd.log" "$WORK/config/doublecmd.err" 2>/dev/null &&
  fail "Double Commander reported an unhandled exception (config/doublecmd.err)"
echo "doublecmd: $passed passed, $failed failed"
[ "$failed" = 0 ]
