#!/usr/bin/env bash
# Builds the Debian package build/package/kelpdock_<version>_<arch>.deb: a
# release build with Debian's hardening flags, packed by CPack from the same
# install rules as `cmake --install`. Prints the package's path last.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in dpkg-buildflags dpkg-shlibdeps gzip; do
  if ! command -v "$tool" >/dev/null; then
    echo "package.sh: $tool is missing (scripts/bootstrap.sh installs it)" >&2
    exit 1
  fi
done

# Debian's flags, with every hardening option; CMake reads CXXFLAGS and
# LDFLAGS at the first configure, and CPPFLAGS not at all.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
cmake --preset package >/dev/null
cmake --build --preset package -j "$(nproc)"

rm -f build/package/kelpdock_*.deb
(cd build/package && cpack -G DEB >cpack.log 2>&1) || {
  cat build/package/cpack.log >&2
  exit 1
}
ls build/package/kelpdock_*.deb
