#!/usr/bin/env bash
# Builds the Debian package and checks it: lintian with no error and no
# warning, the AppStream data, the desktop entry, and the program from the
# package's own files printing its version without a display. Skipped, with
# a line saying so, when the tools are not installed.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
for tool in lintian appstreamcli desktop-file-validate dpkg-deb dpkg-shlibdeps dpkg-buildflags; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "check-package: skipped, not installed: ${missing[*]} (scripts/bootstrap.sh installs them)"
  exit 0
fi

# The build's own output stays in view: a failure shows why.
./scripts/package.sh
deb=$(ls build/package/kelpdock_*.deb)
echo "check-package: $deb"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# Infos are shown but pass. Lintian warns that it runs as root, as CI does;
# its checks are the same.
lintian_ok=1
said=$(lintian --fail-on error,warning "$deb" 2>&1) || lintian_ok=0
printf '%s\n' "$said" | grep -v 'running with root privileges' || true
if [ "$lintian_ok" -ne 1 ]; then
  echo "check-package: lintian found errors or warnings" >&2
  exit 1
fi

dpkg-deb -x "$deb" "$root"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$root/usr/share/applications/kelpdock.desktop"

version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/kelpdock" --version)
expected="Kelpdock $(dpkg-deb -f "$deb" Version)"
if [ "$version" != "$expected" ]; then
  echo "check-package: the packaged program says '$version', expected '$expected'" >&2
  exit 1
fi
echo "check-package: passed ($version)"
