#!/usr/bin/env bash
# Times SearchFiles against `find TREE -iname NAME` on one generated tree
# (200,000 files in 20,000 directories), warm cache, in the same run.
# Usage: bench/bench_search.sh [build-dir] [tree-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
tree=${2:-${TMPDIR:-/tmp}/kd-bench-search-tree}

cmake --build "$build" --target bench_search -j 6 >/dev/null
bin="$build/bench/bench_search"
# Makes the tree when it is missing; the short run also warms the cache.
"$bin" --tree="$tree" --benchmark_filter=BM_Find --benchmark_min_time=0.1 >/dev/null 2>&1
find "$tree" -iname NoSuchProgram.EXE >/dev/null
echo "tree: $tree ($(find "$tree" -type f | wc -l) files, $(find "$tree" -mindepth 1 -type d | wc -l) directories)"
"$bin" --tree="$tree"
