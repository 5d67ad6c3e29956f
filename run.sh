#!/usr/bin/env bash
# Installs what is missing, builds Kelpdock and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/bootstrap.sh
echo "run.sh: building Kelpdock (the program, its icon library and help) in build/default, then starting it"
cmake --preset default >/dev/null
# Only what the program needs to run; the tests are ./test.sh's. The build's
# own output is shown only when it fails.
if ! log=$(cmake --build --preset default --target kelpdock 2>&1); then
  printf '%s\n' "$log" >&2
  exit 1
fi
exec ./build/default/bin/kelpdock "$@"
