# shellcheck shell=bash
# shellcheck disable=SC2034 # the settings are read by the scripts that source this
# What the benchmarks on the warm generated tree share (sourced, not run): the
# settings read from the environment, the build of tavrin-list and the tree, and
# the timing of one run. Before sourcing, set `name` (for messages).
#
# Settings (environment):
#   TAVRIN_BENCH_BUILD    build folder (default build/release)
#   TAVRIN_BENCH_DIR      where trees are made once and kept (default /tmp/tavrin-bench)
#   TAVRIN_BENCH_RUNS     timed runs per command (default 5)
#   TAVRIN_BENCH_ENTRIES  entries of the tree (default 1000000)
# Gives: src, build, runs, entries, tree, lister (tavrin-list with every column,
# recursive, files and folders), die, timed, median.

src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TAVRIN_BENCH_BUILD:-$src/build/release}
cache=${TAVRIN_BENCH_DIR:-/tmp/tavrin-bench}
runs=${TAVRIN_BENCH_RUNS:-5}
entries=${TAVRIN_BENCH_ENTRIES:-1000000}

die() { echo "${name:-bench}: $*" >&2; exit 2; }

[[ -f $build/CMakeCache.txt ]] || die "$build is not a configured build folder"
# The benchmark programs are built only when asked.
cmake "$build" -DTAVRIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tavrin-list bench_gen_tree -- -j2 >/dev/null || die "building failed"
lister=("$build/cli/tavrin-list" --show both --recursive --full-path --size --date)
tree=$cache/tree-$entries-seed42
[[ -d $tree ]] || { mkdir -p "$cache"; "$build/bench/bench_gen_tree" "$tree" "$entries" 42 >/dev/null; }

times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
# timed COMMAND...: one run, output to /dev/null; prints "wall cpu"
timed() {
    /usr/bin/time -o "$times_file" -f '%e %U %S' "$@" >/dev/null 2>/dev/null || true
    LC_ALL=C awk '{ printf "%s %.2f\n", $1, $2 + $3 }' < <(tail -1 "$times_file")
}
median() { sort -g | LC_ALL=C awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
