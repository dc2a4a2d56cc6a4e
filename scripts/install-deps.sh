#!/usr/bin/env bash
# Installs the Debian packages the native build and its tests need, when any is missing.
# With "linux-viewer" also Qt 5 for the Linux viewer; with "host-test" also Double
# Commander, Xvfb and xdotool for the test in the real file manager.
# shared-mime-info and xdg-utils (with its mimetype helper) let the desktop test look the
# installed MIME types up as a file manager does. The library's tests need Debian's own
# Python 3 with Pillow, pytest, setuptools and pip (the Python package is installed with
# pip, offline), and the GdkPixbuf headers for the loader. Safe to run again: it only
# calls apt-get when a package is absent.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config zlib1g-dev libpng-dev libgif-dev
          libdeflate-dev libgtest-dev libgmock-dev libbenchmark-dev clang-format ccache clang libclang-rt-14-dev
          shared-mime-info xdg-utils libfile-mimeinfo-perl
          python3 python3-pil python3-pytest python3-setuptools python3-pip python3-venv
          libgdk-pixbuf-2.0-dev)
for set in "$@"; do
  case "$set" in
    linux-viewer) packages+=(qtbase5-dev) ;;
    host-test) packages+=(qtbase5-dev doublecmd-qt xvfb xdotool x11-utils) ;;
    *) echo "unknown package set: $set" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root, then run this again:" >&2
    echo "  su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq || true
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
