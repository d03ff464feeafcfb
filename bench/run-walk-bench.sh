#!/bin/bash
# Times the walk at several core counts against bfs 4 and fdfind: on a warm tree
# (every column, names only, name + path), on a cold cache, on a slow share in two
# modes (caching nothing, and caching as a real mount does), the time to the first
# line on a terminal when the share is slow, the processor time while a share does
# not answer, and the peak memory on a big tree. Each figure is the median of runs
# interleaved with the peers' on the same processors (taskset -c); each row prints
# its target and whether it was met. Nothing here is a test.
#
#   bench/run-walk-bench.sh [--quick] [--cores "1 2 all"] [CASE...]
#
# Cases (default: all of them, in this order):
#   warm-all warm-names warm-paths cold-all share-all share-names memory   at each core count
#   first-line idle-wait                                                    once, on every core
# Core counts (--cores or TAVRIN_BENCH_CORES, default "1 2 4 8 all"): "all" is every
# processor this script may use; counts above that are skipped, and said so.
# --quick (or TAVRIN_BENCH_QUICK=1): one timed run a command, cores "2 all", an idle
# wait of 3 s: a look at the shape of things, not figures to quote.
#
# Settings (environment):
#   TAVRIN_BENCH_BUILD    build folder (default build/release)
#   TAVRIN_BENCH_DIR      where trees are made once and kept (default /tmp/tavrin-bench)
#   TAVRIN_BENCH_RUNS     timed runs per command on local trees (default 5)
#   TAVRIN_BENCH_SHARE_RUNS  timed runs per command on the shares (default 5)
#   TAVRIN_BENCH_CASES    the cases, as above (arguments take precedence)
#   TAVRIN_BENCH_SHARE_MODES  "nocache cache" (default), or one of them
#   TAVRIN_BENCH_LATENCY  delay of each request of the share that caches nothing, in
#                         microseconds (default 200)
#   TAVRIN_BENCH_CACHE_LATENCY  the same for the share that caches (default 500)
#   TAVRIN_BENCH_FIRST_LINE_LATENCY  the same for the first-line case (default 5000)
#   TAVRIN_BENCH_IDLE_SECONDS  how long the idle wait is watched (default 10)
#   TAVRIN_BENCH_BFS4     a bfs 4.x binary built from its source release (configure
#                         --enable-release) outside the project; the rows against it
#                         are skipped, and said so, when it is not set
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRIN_BENCH_BUILD:-$src/build/release}
cache=${TAVRIN_BENCH_DIR:-/tmp/tavrin-bench}
runs=${TAVRIN_BENCH_RUNS:-5}
share_runs=${TAVRIN_BENCH_SHARE_RUNS:-5}
cases=${TAVRIN_BENCH_CASES:-"warm-all warm-names warm-paths cold-all share-all share-names memory first-line idle-wait"}
core_counts=${TAVRIN_BENCH_CORES:-"1 2 4 8 all"}
share_modes=${TAVRIN_BENCH_SHARE_MODES:-"nocache cache"}
latency=${TAVRIN_BENCH_LATENCY:-200}
cache_latency=${TAVRIN_BENCH_CACHE_LATENCY:-500}
first_line_latency=${TAVRIN_BENCH_FIRST_LINE_LATENCY:-5000}
idle_seconds=${TAVRIN_BENCH_IDLE_SECONDS:-10}
bfs4=${TAVRIN_BENCH_BFS4:-}

die() { echo "run-walk-bench: $*" >&2; exit 2; }

quick=${TAVRIN_BENCH_QUICK:-0}
chosen=()
while (($#)); do
    case $1 in
        --quick) quick=1 ;;
        --cores) [[ $# -ge 2 ]] || die "--cores needs a list"; core_counts=$2; shift ;;
        -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        -*) die "unknown option $1 (see --help)" ;;
        *) chosen+=("$1") ;;
    esac
    shift
done
((${#chosen[@]} == 0)) || cases="${chosen[*]}"
if ((quick)); then
    runs=1 share_runs=1 idle_seconds=3
    [[ -n ${TAVRIN_BENCH_CORES:-} ]] || [[ $core_counts != "1 2 4 8 all" ]] || core_counts="2 all"
fi
known=" warm-all warm-names warm-paths cold-all share-all share-names memory first-line idle-wait "
for c in $cases; do [[ $known == *" $c "* ]] || die "unknown case $c (known:$known)"; done
[[ $runs =~ ^[1-9][0-9]*$ && $share_runs =~ ^[1-9][0-9]*$ ]] || die "the run counts must be positive numbers"

bash "$src/bench/setup.sh"
[[ -f $build/CMakeCache.txt ]] || die "$build is not a configured build folder"
# The benchmark programs are built only when asked.
cmake "$build" -DTAVRIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tavrin-list bench_gen_tree bench_first_line -- -j2 >/dev/null ||
    die "building failed"
cmake --build "$build" --target bench_slowfs -- -j2 >/dev/null 2>&1 || true
gen=$build/bench/bench_gen_tree
slowfs=$build/bench/bench_slowfs
first_line=$build/bench/bench_first_line
lister=("$build/cli/tavrin-list" --show both --recursive)
all_columns=(--full-path --size --date)
if [[ -n $bfs4 ]]; then
    [[ -x $bfs4 ]] || die "TAVRIN_BENCH_BFS4 ($bfs4) is not a program"
fi

times_file=$(mktemp)
cleanup() {
    share_unmount 2>/dev/null || true
    rm -f "$times_file"
}
trap cleanup EXIT

# shellcheck source-path=SCRIPTDIR source=walk/common.sh
source "$src/bench/walk/common.sh"
# shellcheck source-path=SCRIPTDIR source=walk/local.sh
source "$src/bench/walk/local.sh"
# shellcheck source-path=SCRIPTDIR source=walk/share.sh
source "$src/bench/walk/share.sh"
# shellcheck source-path=SCRIPTDIR source=walk/waits.sh
source "$src/bench/walk/waits.sh"

tree_of() {  # tree_of ENTRIES: the generated tree, made once
    local tree=$cache/tree-$1-seed42
    [[ -d $tree ]] || { mkdir -p "$cache"; "$gen" "$tree" "$1" 42 >/dev/null; }
    echo "$tree"
}

all_cores=$(nproc)
echo "# walk benchmark on $all_cores cores ($(nproc --all) in the machine), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "# tavrin-list $("${lister[0]}" --version 2>/dev/null | head -1); default threads $(grep -o 'kDefaultWalkThreads = [0-9]*' "$src/lister/walk/WalkLimits.h" | grep -o '[0-9]*$')"
# shellcheck disable=SC2185 # the version, not a walk
echo "# peers: ${bfs4:+bfs $(bfs4_version) ($bfs4), }$(fdfind --version), $(find --version | head -1)"
[[ -n $bfs4 ]] || echo "# TAVRIN_BENCH_BFS4 is not set: the rows against bfs 4 are skipped"
echo "# cases: $cases; cores: $core_counts; runs $runs (shares $share_runs)"

# The core counts asked for that this machine has, in order, each once.
counts=()
for c in $core_counts; do
    [[ $c == all ]] && c=$all_cores
    [[ $c =~ ^[1-9][0-9]*$ ]] || die "bad core count $c"
    if ((c > all_cores)); then
        echo "# $c cores: skipped, this machine gives this script only $all_cores"
        n_cores=$c row_skipped "every case" "this machine has only $all_cores cores"
        continue
    fi
    [[ " ${counts[*]} " == *" $c "* ]] || counts+=("$c")
done

for c in $cases; do
    fn=case_${c//-/_}
    if [[ $c == first-line || $c == idle-wait ]]; then
        n_cores=$all_cores cpus=$(cpu_list "$all_cores")
        echo "$c:"
        "$fn"
        continue
    fi
    for n_cores in "${counts[@]}"; do
        cpus=$(cpu_list "$n_cores")
        echo "$c, $(cores_word) (processors $cpus), load $(cut -d' ' -f1 /proc/loadavg):"
        "$fn"
    done
done

print_rows
print_share_details
