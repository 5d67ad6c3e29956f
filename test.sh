#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the default
# build, then the sanitizer build, then each fuzz target for a bounded time,
# then the Debian package and its checks (a release build of the program
# alone, in build/package).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/bootstrap.sh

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
