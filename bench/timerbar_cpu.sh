#!/usr/bin/env bash
# CPU per second of the whole program, measured by the scheduler (schedstat),
# over a stretch of running after start-up: once with COM2 mapped to a pty held
# with the exclusive flag (the timer bar opens and counts: display mode "while
# busy", lag 0), once with the same pty free (the bar stays closed, only the
# toolbar's watch runs). On a private Xvfb. It measures; it never fails a build.
# Usage: bench/timerbar_cpu.sh [build-dir] [seconds, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
# Without a session bus, each start of the program would leave one behind.
export DBUS_SESSION_BUS_ADDRESS=${DBUS_SESSION_BUS_ADDRESS:-disabled:}
build=${1:-build/default}
secs=${2:-60}
command -v Xvfb >/dev/null || { echo "timerbar_cpu: needs Xvfb"; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kd-bench-timerbar.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
mkdir -m 700 "$XDG_RUNTIME_DIR"

# measure <hold|free>: prints the program's CPU milliseconds per second.
measure() {
  local mode=$1 dir="$work/$1"
  mkdir -p "$dir"
  cp "$build/bin/kelpdock" "$build/bin/KDICOLIB.DLL" "$dir/"
  # The pty's holder: prints the slave's name, then holds it (or not) until killed.
  python3 -c '
import fcntl, os, pty, sys, termios, time
m, s = pty.openpty()
name = os.ttyname(s)
os.close(s)
if sys.argv[1] == "hold":
    fd = os.open(name, os.O_RDWR | os.O_NOCTTY)
    fcntl.ioctl(fd, termios.TIOCEXCL)
print(name, flush=True)
while True:
    time.sleep(3600)
' "$mode" >"$dir/slave" &
  local holder=$!
  pids+=($holder)
  for _ in $(seq 100); do [ -s "$dir/slave" ] && break; sleep 0.1; done
  cat >"$dir/kelpdock.ini" <<INI
[Settings]
WindowPlacement=3
[Timer Bar Settings]
AppCommPortSettings=COM2
TimerDisplayMode=1
TimerLagTime=0
UseTimerBar=0
TimerBarCounterResetMode=1
[Ports]
COM2=$(cat "$dir/slave")
INI
  "$dir/kelpdock" >/dev/null 2>&1 &
  local prog=$!
  pids+=($prog)
  sleep 5
  local t0 t1
  t0=$(cut -d' ' -f1 "/proc/$prog/schedstat")
  sleep "$secs"
  t1=$(cut -d' ' -f1 "/proc/$prog/schedstat")
  kill "$prog" "$holder" 2>/dev/null || true
  wait "$prog" "$holder" 2>/dev/null || true
  awk -v a="$t0" -v b="$t1" -v s="$secs" 'BEGIN { printf "%.3f", (b - a) / 1e6 / s }'
}

busy=$(measure hold)
free=$(measure free)
echo "kelpdock over ${secs} s after start-up, CPU ms per second:"
echo "  port held, timer bar open and counting: $busy"
echo "  port free, timer bar closed:            $free"
