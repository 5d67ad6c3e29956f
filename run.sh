#!/usr/bin/env bash
# Installs what is missing, builds Kelpdock and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/bootstrap.sh
cmake --preset default >/dev/null
cmake --build --preset default
exec ./build/default/bin/kelpdock "$@"
