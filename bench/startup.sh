#!/usr/bin/env bash
# Start-up to the first painted toolbar with 100 entries whose icons come from
# PE files, against a bare Qt program that shows one empty window of the
# toolbar's size; then the Options dialog opened on that toolbar, from its
# making to its first paint, against a dialog of its size holding a 100-row
# list. Whole processes, interleaved in the same run, on the offscreen platform
# and (when Xvfb is there) on a private X server. Reports the median wall
# time, CPU time and peak memory of each and their ratios to the floor, pair by
# pair. It measures; it never fails a build.
# Usage: bench/startup.sh [build-dir] [runs] [entries]
set -euo pipefail
cd "$(dirname "$0")/.."
# Without a session bus, each start of the program would leave one behind.
export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-disabled:}
build=${1:-build/default}
runs=${2:-21}
entries=${3:-100}
if ! [[ "$entries" =~ ^[0-9]+$ ]] || [ "$entries" -gt 100 ]; then
  echo "startup.sh: entries must be 0 to 100 (got $entries): with more the toolbar shows its limit" \
    "message, which waits for a click" >&2
  exit 1
fi

cmake --build "$build" --target startup_kelpdock startup_bare startup_options bench_floors startup_runner \
  kd_generated_resources -j 5 >/dev/null
kelpdock="$build/bench/startup_kelpdock"
bare="$build/bench/startup_bare"
runner="$build/bench/startup_runner"
options="$build/bench/startup_options"
floors="$build/bench/bench_floors"
library="$build/bin/KDICOLIB.DLL"

work=$(mktemp -d "${TMPDIR:-/tmp}/kd-bench-startup.XXXXXX")
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The program directory: the icon library beside the program and the entries,
# each with a program file of its own (a PE file with icons).
dir="$work/prog"
mkdir -p "$dir" "$work/runtime"
chmod 700 "$work/runtime"
cp "$library" "$dir/KDICOLIB.DLL"
ln -s KDICOLIB.DLL "$dir/kdicolib.dll"
{
  printf '[Settings]\nWindowPlacement=3\n[AppsInfo]\nTotalNumber=%d\n' "$entries"
  for k in $(seq 1 "$entries"); do
    file=$(printf '%s/APP%03d.EXE' "$dir" "$k")
    cp "$library" "$file"
    printf '[App%d]\nAppCaption=Application %d\nAppFileName=%s\nAppFileIconIndex=%d\n' "$k" "$k" "$file" $((k % 16))
  done
} >"$dir/kelpdock.ini"
cp "$dir/kelpdock.ini" "$work/kelpdock.ini.orig"

bench_platform() {
  echo "$1, whole processes, interleaved:"
  QT_QPA_PLATFORM=$1 XDG_RUNTIME_DIR="$work/runtime" "$runner" "$runs" expect=entries="$entries" \
    "bare Qt window" "$bare" -- "kelpdock toolbar" "$kelpdock" "$dir"
  echo "$1, the Options dialog opened on the toolbar:"
  QT_QPA_PLATFORM=$1 XDG_RUNTIME_DIR="$work/runtime" "$runner" "$runs" \
    "100-row list dialog" "$floors" options -- "kelpdock Options" "$options" "$dir"
  if ! cmp -s "$dir/kelpdock.ini" "$work/kelpdock.ini.orig"; then
    echo "  note: start-up changed kelpdock.ini" >&2
  fi
}

bench_platform offscreen

if command -v Xvfb >/dev/null; then
  exec {fd}<> <(:)
  # -noreset: as on a desktop, where other clients keep the server up, no run
  # waits for the server to reset after the one before it.
  Xvfb -displayfd "$fd" -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null &
  xvfb_pid=$!
  read -r -t 20 -u "$fd" display || display=
  if [ -n "$display" ]; then
    export DISPLAY=":$display"
    bench_platform xcb
  else
    echo "xcb: Xvfb did not come up" >&2
  fi
else
  echo "xcb: skipped (no Xvfb)"
fi
