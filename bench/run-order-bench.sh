#!/bin/bash
# Times the orders and filters against the plain walk: tavrin-list --sort=size and
# --sort=time (each folder read whole and put in order, every entry examined
# first) against the same walk in the file system's order, and filters that
# choose nothing out (--file-size=+0b, --changed-within=100000weeks and every
# --type) against the walk without them, on the warm 1M-entry tree, all
# columns, interleaved, per core count (taskset). Prints each median and its
# ratio against the target.
# Nothing here is a test.
#
#   bench/run-order-bench.sh
#
# Settings (environment):
#   TAVRIN_BENCH_BUILD    build folder (default build/release)
#   TAVRIN_BENCH_DIR      where trees are made once and kept (default /tmp/tavrin-bench)
#   TAVRIN_BENCH_RUNS     timed runs per command (default 5)
#   TAVRIN_BENCH_ENTRIES  entries of the tree (default 1000000)
#   TAVRIN_BENCH_CORES    core counts to run on (default "all 4 1"; "all" is every core)
set -euo pipefail

name=run-order-bench
# shellcheck source=bench/tree-bench-lib.sh
source "$(dirname "$0")/tree-bench-lib.sh"
cores_list=${TAVRIN_BENCH_CORES:-"all 4 1"}
sort_target=1.3
filter_target=1.05
# Filters that every file meets: the listing is the plain one, byte for byte.
filters=(--show files --file-size=+0b --changed-within=100000weeks --type f --type l --type p --type s --type b --type c)
ratio() { LC_ALL=C awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }
verdict() { LC_ALL=C awk -v r="$1" -v t="$2" 'BEGIN { print (r + 0 <= t + 0) ? "met" : "not met" }'; }

export LC_ALL=C.UTF-8
# The filtered listing must be the plain one: a filter that chose something out
# would be timed doing less.
cmp -s <("${lister[@]}" --show files "$tree") <("${lister[@]}" "${filters[@]}" "$tree") ||
    die "the filters chose entries out of the listing"

echo "# orders and filters against the plain walk, warm ${entries}-entry tree, all columns, LC_ALL=C.UTF-8"
echo "# $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); the machine may be shared: medians of $runs interleaved runs"
rows=()
last=$(($(nproc) - 1))
for cores in $cores_list; do
    if [[ $cores == all ]]; then set=0-$last; else set=0-$((cores - 1)); fi
    pin=(taskset -c "$set")
    plain=() size=() time_=() files=() filtered=()
    cplain=() csize=() ctime=() cfiles=() cfiltered=()
    "${pin[@]}" "${lister[@]}" "$tree" >/dev/null  # warm-up
    for ((i = 0; i < runs; ++i)); do
        read -r w c < <(timed "${pin[@]}" "${lister[@]}" "$tree"); plain+=("$w"); cplain+=("$c")
        read -r w c < <(timed "${pin[@]}" "${lister[@]}" --sort=size "$tree"); size+=("$w"); csize+=("$c")
        read -r w c < <(timed "${pin[@]}" "${lister[@]}" --sort=time "$tree"); time_+=("$w"); ctime+=("$c")
        read -r w c < <(timed "${pin[@]}" "${lister[@]}" --show files "$tree"); files+=("$w"); cfiles+=("$c")
        read -r w c < <(timed "${pin[@]}" "${lister[@]}" "${filters[@]}" "$tree"); filtered+=("$w"); cfiltered+=("$c")
    done
    mp=$(printf '%s\n' "${plain[@]}" | median); ms=$(printf '%s\n' "${size[@]}" | median)
    mt=$(printf '%s\n' "${time_[@]}" | median); mf=$(printf '%s\n' "${files[@]}" | median)
    mx=$(printf '%s\n' "${filtered[@]}" | median)
    cp=$(printf '%s\n' "${cplain[@]}" | median); cs=$(printf '%s\n' "${csize[@]}" | median)
    ct=$(printf '%s\n' "${ctime[@]}" | median); cf=$(printf '%s\n' "${cfiles[@]}" | median)
    cx=$(printf '%s\n' "${cfiltered[@]}" | median)
    echo "$cores cores: plain ${plain[*]}; size ${size[*]}; time ${time_[*]}; files ${files[*]}; filtered ${filtered[*]}"
    r=$(ratio "$ms" "$mp")
    rows+=("| $cores | --sort=size | $ms s (cpu $cs) | $mp s (cpu $cp) | $r | ≤ $sort_target: $(verdict "$r" $sort_target) |")
    r=$(ratio "$mt" "$mp")
    rows+=("| $cores | --sort=time | $mt s (cpu $ct) | $mp s (cpu $cp) | $r | ≤ $sort_target: $(verdict "$r" $sort_target) |")
    r=$(ratio "$mx" "$mf")
    rows+=("| $cores | filters | $mx s (cpu $cx) | $mf s (cpu $cf) | $r | ≤ $filter_target: $(verdict "$r" $filter_target) |")
done
echo
echo "| cores | what | time | against | ratio | target |"
echo "|---:|---|---:|---:|---:|---|"
printf '%s\n' "${rows[@]}"
