#!/usr/bin/env bash
# Installs, from Debian's archive, whatever the build and the tests need and the
# machine does not have yet. A second run installs nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev qt6-image-formats-plugins libgl-dev
  libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-liberation2
  binutils-mingw-w64-x86-64
  icoutils
  xvfb xauth x11-utils imagemagick libxcb1-dev libxcb-xkb-dev openbox
  xdg-utils file
  desktop-file-utils
  dpkg-dev lintian appstream
  dbus-daemon python3-dbusmock
  at-spi2-core python3-pyatspi
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "bootstrap: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
