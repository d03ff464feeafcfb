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

name=run-sort-bench
# shellcheck source=bench/tree-bench-lib.sh
source "$(dirname "$0")/tree-bench-lib.sh"
locales=${TAVRIN_BENCH_LOCALES:-"C.UTF-8 fi_FI.UTF-8"}
target=1.3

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
