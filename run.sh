#!/usr/bin/env bash
# Installs what is missing, builds Kelpdock and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/bootstrap.sh
echo "run.sh: building Kelpdock (the program, its icon library and help) in build/default, then starting it"
cmake --preset default >/dev/null
# Only what the program needs to run; the tests are ./test.sh's. Ninja shows
# its progress ([12/140] ...), so a first build of a few minutes is seen
# moving; a build that is current says so in one line.
cmake --build --preset default --target kelpdock
exec ./build/default/bin/kelpdock "$@"
