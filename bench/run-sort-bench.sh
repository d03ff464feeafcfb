#!/bin/bash
# Times a sorted walk against the same walk unsorted: tavrin-list --sort against
# tavrin-list on the warm 1M-entry tree, all columns, default threads, interleaved,
# once under each locale given (byte order under C.UTF-8; a language's collation
# makes strxfrm keys, which cost more). Prints each median and the ratio against
# its target. Nothing here is a test.
#
#   bench/run-sort-bench.sh
#
# Settings (environment):
#   TAVRIN_BENCH_BUILD    build folder (default build/release)
#   TAVRIN_BENCH_DIR      where trees are made once and kept (default /tmp/tavrin-bench)
#   TAVRIN_BENCH_RUNS     timed runs per command (default 5)
#   TAVRIN_BENCH_ENTRIES  entries of the tree (default 1000000)
#   TAVRIN_BENCH_LOCALES  locales to sort under (default "C.UTF-8 fi_FI.UTF-8"; one
#                         that is not generated here is skipped)
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRIN_BENCH_BUILD:-$src/build/release}
cache=${TAVRIN_BENCH_DIR:-/tmp/tavrin-bench}
runs=${TAVRIN_BENCH_RUNS:-5}
entries=${TAVRIN_BENCH_ENTRIES:-1000000}
locales=${TAVRIN_BENCH_LOCALES:-"C.UTF-8 fi_FI.UTF-8"}
target=1.3

die() { echo "run-sort-bench: $*" >&2; exit 2; }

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

echo "# sorted against unsorted, warm ${entries}-entry tree, all columns, default threads"
echo "# $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); the machine may be shared: medians of $runs interleaved runs"
rows=()
for locale in $locales; do
    # "fi_FI.UTF-8" is listed as "fi_FI.utf8".
    squash() { tr '[:upper:]' '[:lower:]' | tr -d -- '-'; }
    if ! locale -a | squash | grep -qxF "$(squash <<<"$locale")"; then
        echo "$locale: not generated here, skipped"
        continue
    fi
    export LC_ALL=$locale
    timed "${lister[@]}" "$tree" >/dev/null  # warm-up, both ways
    timed "${lister[@]}" --sort "$tree" >/dev/null
    sorted=() plain=() sorted_cpu=() plain_cpu=()
    for ((i = 0; i < runs; ++i)); do
        read -r w c < <(timed "${lister[@]}" --sort "$tree"); sorted+=("$w"); sorted_cpu+=("$c")
        read -r w c < <(timed "${lister[@]}" "$tree"); plain+=("$w"); plain_cpu+=("$c")
    done
    ms=$(printf '%s\n' "${sorted[@]}" | median); mp=$(printf '%s\n' "${plain[@]}" | median)
    cs=$(printf '%s\n' "${sorted_cpu[@]}" | median); cp=$(printf '%s\n' "${plain_cpu[@]}" | median)
    echo "$locale: --sort wall ${sorted[*]}; unsorted wall ${plain[*]}"
    r=$(LC_ALL=C awk -v a="$ms" -v b="$mp" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')
    verdict=$(LC_ALL=C awk -v r="$r" -v t="$target" 'BEGIN { print (r + 0 <= t + 0) ? "met" : "not met" }')
    rows+=("| $locale | $ms s (cpu $cs) | $mp s (cpu $cp) | $r | ≤ $target: $verdict |")
    unset LC_ALL
done
echo
echo "| locale | --sort | unsorted | ratio | target |"
echo "|---|---:|---:|---:|---|"
printf '%s\n' "${rows[@]}"
