#!/usr/bin/env bash
# Installs the Debian 12 packages Velorin needs to build, run and test.
# Safe to run again: packages already present are left alone.
set -euo pipefail

# libgl1-mesa-dri: Mesa's OpenGL drivers, which every Debian desktop has;
# installed so that the tests on X11 run as the program runs there.
packages=(
  cmake ninja-build g++ pkg-config perl
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  libgl1-mesa-dri
  qt6-webengine-dev qt6-webengine-dev-tools
  libqscintilla2-qt6-dev
  libpcre2-dev libicu-dev
  fonts-dejavu-core fonts-liberation2 fonts-wqy-microhei
  xvfb xauth xdotool
  stress-ng
  dbus at-spi2-core
  desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages: ${missing[*]}; run this script as root or install them with apt-get." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
