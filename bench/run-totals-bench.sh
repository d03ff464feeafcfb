#!/bin/bash
# Times --folder-sizes against the same walk without it: tavrin-list --folder-sizes
# (every folder's size the bytes below it, its line held until its sub-tree is
# walked) against tavrin-list on the warm 1M-entry tree, all columns, default
# threads, interleaved; prints each median, the peak memory of each and the ratio
# against its target. Nothing here is a test.
#
#   bench/run-totals-bench.sh
#
# Settings (environment): as bench/tree-bench-lib.sh (TAVRIN_BENCH_BUILD,
# TAVRIN_BENCH_DIR, TAVRIN_BENCH_RUNS, TAVRIN_BENCH_ENTRIES).
set -euo pipefail

name=run-totals-bench
# shellcheck source=bench/tree-bench-lib.sh
source "$(dirname "$0")/tree-bench-lib.sh"
target=1.3

# peak COMMAND...: the largest resident size of one run, in MiB.
peak() {
    /usr/bin/time -o "$times_file" -f '%M' "$@" >/dev/null 2>/dev/null || true
    LC_ALL=C awk '{ printf "%.0f\n", $1 / 1024 }' < <(tail -1 "$times_file")
}

echo "# --folder-sizes against without, warm ${entries}-entry tree, all columns, default threads"
echo "# $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); the machine may be shared: medians of $runs interleaved runs"
timed "${lister[@]}" "$tree" >/dev/null  # warm-up, both ways
timed "${lister[@]}" --folder-sizes "$tree" >/dev/null
totals=() plain=() totals_cpu=() plain_cpu=()
for ((i = 0; i < runs; ++i)); do
    read -r w c < <(timed "${lister[@]}" --folder-sizes "$tree"); totals+=("$w"); totals_cpu+=("$c")
    read -r w c < <(timed "${lister[@]}" "$tree"); plain+=("$w"); plain_cpu+=("$c")
done
mt=$(printf '%s\n' "${totals[@]}" | median); mp=$(printf '%s\n' "${plain[@]}" | median)
ct=$(printf '%s\n' "${totals_cpu[@]}" | median); cp=$(printf '%s\n' "${plain_cpu[@]}" | median)
echo "--folder-sizes wall ${totals[*]}; without wall ${plain[*]}"
r=$(LC_ALL=C awk -v a="$mt" -v b="$mp" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')
verdict=$(LC_ALL=C awk -v r="$r" -v t="$target" 'BEGIN { print (r + 0 <= t + 0) ? "met" : "not met" }')
echo
echo "| | --folder-sizes | without | ratio | target |"
echo "|---|---:|---:|---:|---|"
echo "| wall | $mt s (cpu $ct) | $mp s (cpu $cp) | $r | ≤ $target: $verdict |"
echo "| peak memory | $(peak "${lister[@]}" --folder-sizes "$tree") MiB | $(peak "${lister[@]}" "$tree") MiB | | |"
