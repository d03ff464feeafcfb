#!/bin/bash
# Times the walk's threads: the default thread count against -j 1 on a warm tree,
# against bfs -L on a cold cache, and against bfs -L and fdfind on a slow share (a
# pass-through file system that delays every request, bench/slowfs); and the peak
# memory of the default walk on a big tree. Ratios come from one run of this script;
# each figure is the median of the timed runs. Nothing here is a test.
#
#   bench/run-walk-bench.sh
#
# Settings (environment):
#   TAVRIN_BENCH_BUILD    build folder (default build/release)
#   TAVRIN_BENCH_DIR      where trees are made once and kept (default /tmp/tavrin-bench)
#   TAVRIN_BENCH_RUNS     timed runs per command on local trees (default 5)
#   TAVRIN_BENCH_SHARE_RUNS  timed runs per command on the slow share (default 5)
#   TAVRIN_BENCH_LATENCY  delay of each share request in microseconds (default 200)
#   TAVRIN_BENCH_PARTS    which parts to run (default "warm cold share memory")
#   TAVRIN_BENCH_BFS4     a bfs 4.x binary built from its source release (configure
#                         --enable-release), compared warm and cold with its own
#                         thread count and on the share with -j16; the rows against
#                         it are skipped when it is not set
#
# The lister runs as `tavrin-list -j N` when the command has that option, else as
# bench_walk (the same walk and line format, written to standard output the same way).
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRIN_BENCH_BUILD:-$src/build/release}
cache=${TAVRIN_BENCH_DIR:-/tmp/tavrin-bench}
runs=${TAVRIN_BENCH_RUNS:-5}
share_runs=${TAVRIN_BENCH_SHARE_RUNS:-5}
latency=${TAVRIN_BENCH_LATENCY:-200}
parts=${TAVRIN_BENCH_PARTS:-"warm cold share memory"}

die() { echo "run-walk-bench: $*" >&2; exit 2; }

bash "$src/bench/setup.sh"
[[ -f $build/CMakeCache.txt ]] || die "$build is not a configured build folder"
# The benchmark programs are built only when asked.
cmake "$build" -DTAVRIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tavrin-list bench_gen_tree bench_walk -- -j2 >/dev/null ||
    die "building failed"
cmake --build "$build" --target bench_slowfs -- -j2 >/dev/null 2>&1 || true
gen=$build/bench/bench_gen_tree
if "$build/cli/tavrin-list" --help 2>&1 | grep -q -- '--threads'; then
    lister=("$build/cli/tavrin-list" --show both --recursive)
    lister_name="tavrin-list"
    all_columns=(--full-path --size --date)
else
    lister=("$build/bench/bench_walk")
    lister_name="bench_walk (tavrin-list has no -j yet)"
    all_columns=(--all)
fi

tree_of() {  # tree_of ENTRIES: the generated tree, made once
    local tree=$cache/tree-$1-seed42
    [[ -d $tree ]] || { mkdir -p "$cache"; "$gen" "$tree" "$1" 42 >/dev/null; }
    echo "$tree"
}

# timed COMMAND...: one run, output to /dev/null; prints "wall cpu peakKiB"
times_file=$(mktemp)
timed() {
    # bfs exits 1 after meeting a link loop; the time is what counts here.
    /usr/bin/time -o "$times_file" -f '%e %U %S %M' "$@" >/dev/null 2>/dev/null || true
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' < <(tail -1 "$times_file")
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }

# met RATIO TARGET: "met" when RATIO <= TARGET.
met() { awk -v r="$1" -v t="$2" 'BEGIN { print (r + 0 <= t + 0) ? "met" : "not met" }'; }

# compare LABEL RUNS TARGET NAME_A CMD_A... -- NAME_B CMD_B...: interleaved runs
# after one warm-up each; prints the medians, the ratio A / B and whether it is at
# most TARGET ("-": no target).
compare() {
    local label=$1 n=$2 target=$3; shift 3
    local a=() b=() seen=0
    for arg in "$@"; do
        if [[ $arg == -- ]]; then seen=1; continue; fi
        if ((seen)); then b+=("$arg"); else a+=("$arg"); fi
    done
    local wa=() wb=() ca=() cb=()
    ${warm_up:-true} && { timed "${a[@]:1}" >/dev/null; timed "${b[@]:1}" >/dev/null; }
    for ((i = 0; i < n; ++i)); do
        ${before_each:-true}
        read -r w c _ < <(timed "${a[@]:1}"); wa+=("$w"); ca+=("$c")
        ${before_each:-true}
        read -r w c _ < <(timed "${b[@]:1}"); wb+=("$w"); cb+=("$c")
    done
    local ma mb mca mcb
    ma=$(printf '%s\n' "${wa[@]}" | median); mb=$(printf '%s\n' "${wb[@]}" | median)
    mca=$(printf '%s\n' "${ca[@]}" | median); mcb=$(printf '%s\n' "${cb[@]}" | median)
    echo "  ${a[0]}: wall ${wa[*]} (median $ma s), cpu median $mca s"
    echo "  ${b[0]}: wall ${wb[*]} (median $mb s), cpu median $mcb s"
    local r verdict="-"
    r=$(ratio "$ma" "$mb")
    [[ $target == - ]] || verdict="≤ $target: $(met "$r" "$target")"
    rows+=("| $label | ${a[0]} $ma s (cpu $mca) | ${b[0]} $mb s (cpu $mcb) | $r | $verdict |")
}

full_dir='%f/\t%p\t-\t%TY-%Tm-%Td %TH:%TM\n'
full_file='%f\t%p\t%s\t%TY-%Tm-%Td %TH:%TM\n'
bfs_all() { "${BFS:-bfs}" ${BFS_JOBS:+-j"$BFS_JOBS"} -L "$1" -mindepth 1 -name '.*' -prune -o \( -type d -printf "$full_dir" \) -o -printf "$full_file"; }
export -f bfs_all 2>/dev/null || true
# "bfs 4.1 [OPTION] -L -printf" from the binary given (no option: its own thread count).
bfs4_name() { echo "bfs $("$TAVRIN_BENCH_BFS4" --version | head -1 | grep -o '[0-9][0-9.]*' | head -1) ${1:+$1 }-L -printf"; }
export full_dir full_file

rows=()
echo "# walk threads (default $(grep -o 'kDefaultWalkThreads = [0-9]*' "$src/lister/walk/WalkLimits.h" | grep -o '[0-9]*$')) on $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "lister: $lister_name; bfs: $(bfs --version | head -1)"

if [[ " $parts " == *" warm "* ]]; then
    tree=$(tree_of 1000000)
    echo "warm 1M tree, all columns:"
    compare "warm 1M, all columns" "$runs" 0.85 default "${lister[@]}" "${all_columns[@]}" "$tree" \
        -- "-j 1" "${lister[@]}" -j 1 "${all_columns[@]}" "$tree"
    echo "warm 1M tree, names only:"
    compare "warm 1M, names" "$runs" 1.02 default "${lister[@]}" "$tree" -- "-j 1" "${lister[@]}" -j 1 "$tree"
    if [[ -n ${TAVRIN_BENCH_BFS4:-} ]]; then
        echo "warm 1M tree, all columns, against bfs 4:"
        BFS=$TAVRIN_BENCH_BFS4 compare "warm 1M, all columns, vs $(bfs4_name)" "$runs" 0.7 \
            default "${lister[@]}" "${all_columns[@]}" "$tree" -- "$(bfs4_name)" bash -c 'bfs_all "$0"' "$tree"
    fi
fi

if [[ " $parts " == *" cold "* ]]; then
    tree=$(tree_of 1000000)
    if sync && echo 3 2>/dev/null >/proc/sys/vm/drop_caches; then
        echo "cold cache (caches dropped before every run), 1M tree, all columns:"
        warm_up=false before_each="eval sync; echo 3 >/proc/sys/vm/drop_caches" \
            compare "cold 1M, all columns" "$runs" 0.5 default "${lister[@]}" "${all_columns[@]}" "$tree" \
            -- "bfs -L" bash -c 'bfs_all "$0"' "$tree"
        if [[ -n ${TAVRIN_BENCH_BFS4:-} ]]; then
            BFS=$TAVRIN_BENCH_BFS4 warm_up=false before_each="eval sync; echo 3 >/proc/sys/vm/drop_caches" \
                compare "cold 1M, all columns, vs $(bfs4_name)" "$runs" 0.75 default "${lister[@]}" "${all_columns[@]}" "$tree" \
                -- "$(bfs4_name)" bash -c 'bfs_all "$0"' "$tree"
        fi
    else
        echo "cold cache: skipped, /proc/sys/vm/drop_caches cannot be written here"
        rows+=("| cold 1M, all columns | skipped: caches cannot be dropped here | | | |")
    fi
fi

if [[ " $parts " == *" share "* ]]; then
    slowfs=$build/bench/bench_slowfs
    if [[ ! -c /dev/fuse ]]; then
        echo "slow share: skipped, /dev/fuse is missing"
        rows+=("| slow share | skipped: no /dev/fuse | | | |")
    elif [[ ! -x $slowfs ]]; then
        echo "slow share: skipped, bench_slowfs was not built (libfuse3-dev missing?)"
        rows+=("| slow share | skipped: no bench_slowfs | | | |")
    else
        tree=$(tree_of 20000)
        mnt=$(mktemp -d /tmp/tavrin-share.XXXXXX)
        stats=$(mktemp)
        "$slowfs" "$tree" "$mnt" --latency-us "$latency" --stats "$stats"
        trap 'fusermount3 -u "$mnt" 2>/dev/null || fusermount3 -uz "$mnt"; rmdir "$mnt"' EXIT
        echo "slow share ($latency us per request), 20k tree, all columns:"
        warm_up=false  # nothing is cached on the share: every run is alike
        # The share's own limit for one command: the requests it made, each waiting
        # the delay, spread over the requests the daemon serves at once.
        limit_of() {
            local name=$1; shift
            sleep 0.1
            local before cpu_before after peak threads cpu_after wall cpu
            read -r before _ _ cpu_before < "$stats"
            read -r wall cpu _ < <(timed "$@")
            sleep 0.1
            read -r after peak threads cpu_after < "$stats"
            local requests=$((after - before))
            local limit daemon machine
            limit=$(awk -v r="$requests" -v l="$latency" -v t="$threads" 'BEGIN { printf "%.2f", r * l / 1e6 / t }')
            # The other bound: the processor time of the walk and of the daemon serving
            # it, spread over the machine's cores.
            daemon=$(awk -v a="$cpu_before" -v b="$cpu_after" 'BEGIN { printf "%.2f", (b - a) / 1000 }')
            machine=$(awk -v c="$cpu" -v d="$daemon" -v n="$(nproc)" 'BEGIN { printf "%.2f", (c + d) / n }')
            echo "  $name: $requests requests, limit $limit s ($threads served at once), took $wall s = $(ratio "$wall" "$limit")x the limit; processor time $cpu s + the daemon's $daemon s over $(nproc) cores: at least $machine s"
            rows+=("| share 20k, $name against the share's limit | $wall s | limit $limit s ($requests requests x $latency us / $threads); processors $machine s ($cpu s + daemon $daemon s over $(nproc) cores) | $(ratio "$wall" "$limit") | - |")
        }
        limit_of "default" "${lister[@]}" "${all_columns[@]}" "$mnt"
        if [[ -n ${TAVRIN_BENCH_BFS4:-} ]]; then
            bfs4_name=$(bfs4_name -j16)
            BFS=$TAVRIN_BENCH_BFS4 BFS_JOBS=16 limit_of "$bfs4_name" bash -c 'bfs_all "$0"' "$mnt"
            export BFS=$TAVRIN_BENCH_BFS4 BFS_JOBS=16
            compare "share 20k, all columns, vs $bfs4_name" "$share_runs" 0.7 default "${lister[@]}" "${all_columns[@]}" "$mnt" \
                -- "$bfs4_name" bash -c 'bfs_all "$0"' "$mnt"
            unset BFS BFS_JOBS
        else
            rows+=("| share 20k vs bfs 4 -j16 | skipped: TAVRIN_BENCH_BFS4 not set | | | ≤ 0.7 |")
        fi
        compare "share 20k, all columns, vs bfs" "$share_runs" 0.15 default "${lister[@]}" "${all_columns[@]}" "$mnt" \
            -- "bfs -L -printf" bash -c 'bfs_all "$0"' "$mnt"
        echo "slow share, lister all columns against fdfind printing paths only:"
        compare "share 20k, vs fdfind paths" "$share_runs" 0.5 default "${lister[@]}" "${all_columns[@]}" "$mnt" \
            -- "fdfind -L" fdfind -L --no-ignore . "$mnt"
        compare "share 20k, all columns, threads" "$share_runs" - default "${lister[@]}" "${all_columns[@]}" "$mnt" \
            -- "-j 1" "${lister[@]}" -j 1 "${all_columns[@]}" "$mnt"
    fi
fi

if [[ " $parts " == *" memory "* ]]; then
    tree=$(tree_of 3000000)
    peaks=()
    for ((i = 0; i < 3; ++i)); do
        read -r _ _ kib < <(timed "${lister[@]}" "${all_columns[@]}" "$tree")
        peaks+=("$kib")
    done
    peak=$(printf '%s\n' "${peaks[@]}" | median)
    echo "peak RSS at 3M entries, default threads, all columns: ${peaks[*]} KiB"
    mib=$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')
    rows+=("| peak RSS, 3M tree, default threads | $mib MiB | | | ≤ 16 MiB: $(met "$mib" 16) |")
fi

echo
echo "| measure | A | B | A / B | target |"
echo "|---|---|---|---:|---|"
printf '%s\n' "${rows[@]}"
