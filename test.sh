#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the default
# build, then the sanitizer build, then each fuzz target for a bounded time,
# then the Debian package and its checks (a release build of the program
# alone, in build/package). The tests run inside a session bus of their own,
# and at the end the run checks that nothing it started is still running.
set -euo pipefail
cd "$(dirname "$0")"

if [ -z "${KD_TEST_RUN:-}" ]; then
  ./scripts/bootstrap.sh
  # Every process this run starts inherits the mark, whatever session or
  # process group it puts itself in.
  export KD_TEST_RUN="test.sh-$$-$(date +%s%N)"
  status=0
  dbus-run-session -- "$0" "$@" || status=$?
  env -u KD_TEST_RUN ./scripts/check-leftovers.sh "$KD_TEST_RUN" || status=1
  exit "$status"
fi

jobs=$(nproc)
for preset in default asan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

./scripts/run-fuzzers.sh

echo "== package"
./scripts/check-package.sh
