#!/usr/bin/env bash
# Idle CPU of the whole program (the kelpdock executable on a private Xvfb),
# against a floor that does the same visible work (bench_floors), both running
# side by side over the same stretches, each stretch's CPU taken from the
# scheduler's own account (schedstat). Twice: with COM2 mapped to a pty held
# with the exclusive flag (the timer bar opens and counts: display mode "while
# busy", lag 0; the floor has the bar's timers, repaints and /proc reads), and
# with the same pty free (the bar stays closed; the floor is a window with one
# 1500 ms timer doing nothing). Reports CPU ms per second of each, and the
# median of the stretches' ratios. It measures; it never fails a build.
# Usage: bench/idle_cpu.sh [build-dir] [stretches, default 7] [seconds each, default 10]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
stretches=${2:-7}
secs=${3:-10}
command -v Xvfb >/dev/null || { echo "idle_cpu: needs Xvfb"; exit 0; }
cmake --build "$build" --target kelpdock bench_floors kd_generated_resources -j 5 >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/kd-bench-idle.XXXXXX")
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

cpu_ns() { cut -d' ' -f1 "/proc/$1/schedstat"; }

# measure <hold|free> <floor mode>: the two side by side, stretch by stretch.
measure() {
  local mode=$1 floor_mode=$2 dir="$work/$1"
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
  "$build/bench/bench_floors" "$floor_mode" >/dev/null 2>&1 &
  local floor=$!
  pids+=($floor)
  sleep 5
  local k a0 b0 a1 b1
  for k in $(seq "$stretches"); do
    a0=$(cpu_ns "$prog")
    b0=$(cpu_ns "$floor")
    sleep "$secs"
    a1=$(cpu_ns "$prog")
    b1=$(cpu_ns "$floor")
    echo "$((a1 - a0)) $((b1 - b0))"
  done >"$dir/stretches"
  kill "$prog" "$floor" "$holder" 2>/dev/null || true
  wait "$prog" "$floor" "$holder" 2>/dev/null || true
  sort -n -k1 "$dir/stretches" | awk -v s="$secs" '{ a[NR] = $1 } END { printf "kelpdock %.3f ms/s, ", a[int((NR + 1) / 2)] / 1e6 / s }'
  sort -n -k2 "$dir/stretches" | awk -v s="$secs" '{ b[NR] = $2 } END { printf "floor %.3f ms/s, ", b[int((NR + 1) / 2)] / 1e6 / s }'
  awk '$2 > 0 { print $1 / $2 }' "$dir/stretches" | sort -g |
    awk '{ r[NR] = $1 } END { printf "ratio %.2fx (median of %d stretches)\n", r[int((NR + 1) / 2)], NR }'
}

echo "idle CPU, side by side, ${stretches} stretches of ${secs} s after 5 s of start-up:"
echo "  port held, timer bar open and counting: $(measure hold idle-open)"
echo "  port free, timer bar closed:            $(measure free idle-closed)"
