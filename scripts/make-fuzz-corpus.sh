#!/usr/bin/env bash
# Writes the generated seed files (gen-*) of the fuzz targets' corpora under
# tests/fuzz/corpus from the byte builders the tests use, and the icon library
# the build makes. Run it after changing a builder and commit the result.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target kd_make_fuzz_corpus kd_generated_resources
find tests/fuzz/corpus -name 'gen-*' -delete
build/default/tests/fuzz/kd_make_fuzz_corpus tests/fuzz/corpus build/default/bin/KDICOLIB.DLL
