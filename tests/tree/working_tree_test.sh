#!/bin/sh
# Tests write into temporary folders, never into the source tree. The first call notes the
# files git does not track (untracked or ignored, outside the build folder) before the
# suite runs; the second, after every other test, fails naming each such file that is new.
# Outside a git checkout (an unpacked archive) there is nothing to compare: it skips.
# Usage: working_tree_test.sh record|compare SOURCE-DIR LIST-FILE
set -eu
mode=$1
source=$2
list=$3

if ! command -v git >/dev/null 2>&1 || ! git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
  echo "skipped: $source is no git checkout, so files the tests leave there cannot be told"
  exit 77
fi

# Untracked files one by one; ignored ones by their topmost ignored folder (build/ and its
# thousands of files stay one line). Names with odd characters come quoted, as git shows them.
untracked() {
  {
    git -C "$source" status --porcelain --untracked-files=all | sed -n 's/^?? //p'
    git -C "$source" status --porcelain --ignored | sed -n 's/^!! //p'
  } | grep -v -e '^build/' -e '^"build/' | LC_ALL=C sort -u
}

case $mode in
record)
  untracked >"$list"
  ;;
compare)
  [ -f "$list" ] || { echo "no list of files from before the suite ($list)" >&2; exit 1; }
  stray=$(untracked | LC_ALL=C comm -13 "$list" -)
  if [ -n "$stray" ]; then
    echo "FAIL: the tests left files in the source tree $source (write them into a temporary folder):" >&2
    # Control characters in a name shown as ^K, so that the name can be read.
    printf '%s\n' "$stray" | cat -v | sed 's/^/  /' >&2
    exit 1
  fi
  echo "the tests left the source tree clean"
  ;;
*)
  echo "usage: $0 record|compare SOURCE-DIR LIST-FILE" >&2
  exit 2
  ;;
esac
