#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on its seed corpus for
# a bounded time (KD_FUZZ_SECONDS, default 20). Without clang nothing is
# fuzzed, and the script says so plainly. A failing run is shown whole (the
# sanitizer's report and stack) and its input is kept under build/fuzz/artifacts;
# the script then fails, after the remaining targets have run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${KD_FUZZ_SECONDS:-20}

if ! command -v clang++ >/dev/null; then
  echo "fuzz: SKIPPED, no fuzzing was done: clang++ is not installed" >&2
  exit 0
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
failed=()
ran=0
shopt -s nullglob
for fuzzer in build/fuzz/tests/fuzz/fuzz_*; do
  [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue  # not the *_autogen folders
  name=$(basename "$fuzzer")
  corpus="tests/fuzz/corpus/${name#fuzz_}"
  work=$(mktemp -d)
  log=$(mktemp)
  [ -d "$corpus" ] && cp -r "$corpus/." "$work/"
  echo "== $name (${seconds}s, $(find "$work" -type f | wc -l) seeds)"
  status=0
  ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
    "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    -artifact_prefix="$artifacts/$name-" "$work" >"$log" 2>&1 || status=$?
  ran=$((ran + 1))
  if [ "$status" -eq 0 ]; then
    tail -n 3 "$log"
  else
    cat "$log"
    echo "fuzz: $name FAILED (exit $status); the input that failed is in $artifacts/" >&2
    failed+=("$name")
  fi
  rm -rf "$work" "$log"
done

if [ "$ran" -eq 0 ]; then
  echo "fuzz: FAILED, no fuzz target was built" >&2
  exit 1
fi
if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: ${#failed[@]} of $ran targets failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: all $ran targets ran ${seconds}s each without a failure"
