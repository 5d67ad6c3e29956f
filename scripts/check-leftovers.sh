#!/usr/bin/env bash
# Usage: scripts/check-leftovers.sh MARK
# Fails, naming them, when processes whose environment holds KD_TEST_RUN=MARK
# are still running a few seconds after the run that set it ended, and ends
# them. Run it without the mark in its own environment. Nothing else is
# touched: other runs carry other marks.
set -uo pipefail
mark="KD_TEST_RUN=$1"

# Processes carrying the mark (this script runs without it).
marked() {
  local dir var
  for dir in /proc/[0-9]*; do
    while IFS= read -r -d '' var; do
      if [ "$var" = "$mark" ]; then
        echo "${dir#/proc/}"
        break
      fi
    done 2>/dev/null <"$dir/environ"
  done
}

# A bus or server that was told to end may take a moment.
left=()
deadline=$((SECONDS + 5))
while :; do
  mapfile -t left < <(marked)
  [ ${#left[@]} -eq 0 ] && exit 0
  [ "$SECONDS" -ge "$deadline" ] && break
  sleep 0.2
done

echo "test.sh: FAILED: ${#left[@]} process(es) the run started are still running:" >&2
for pid in "${left[@]}"; do
  echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
done
kill "${left[@]}" 2>/dev/null || true
exit 1
