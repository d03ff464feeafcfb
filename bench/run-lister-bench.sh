#!/bin/bash
# Times tavrin-list against bfs -L and find -L on generated trees, warm cache.
#
#   bench/run-lister-bench.sh
#
# Settings (environment):
#   TAVRIN_BENCH_BUILD  build folder holding tavrin-list and bench_gen_tree (default:
#                       build/release, made with the release preset when missing)
#   TAVRIN_BENCH_DIR    where the trees are made once and kept (default /tmp/tavrin-bench)
#   TAVRIN_BENCH_SIZES  entry counts of the trees (default "200000 1000000")
#   TAVRIN_BENCH_SEED   generator seed (default 42)
#   TAVRIN_BENCH_RUNS   timed runs of each command, after one warm-up run (default 5)
#   TAVRIN_BENCH_VERIFY 1 (default when python3 is there): also check, untimed, that bfs
#                       and find print the very lines tavrin-list prints, order aside
#
# For each tree and each kind of listing the three tools run interleaved
# (tavrin, bfs, find, tavrin, bfs, find, ...), so a slow spell of the machine
# hits all of them alike; the table gives the median of the timed runs.
# All output goes to /dev/null; the line counts come from separate runs.
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRIN_BENCH_BUILD:-$src/build/release}
cache=${TAVRIN_BENCH_DIR:-/tmp/tavrin-bench}
sizes=${TAVRIN_BENCH_SIZES:-"200000 1000000"}
seed=${TAVRIN_BENCH_SEED:-42}
runs=${TAVRIN_BENCH_RUNS:-5}
verify=${TAVRIN_BENCH_VERIFY:-$(command -v python3 >/dev/null && echo 1 || echo 0)}

die() { echo "run-lister-bench: $*" >&2; exit 2; }

bash "$src/scripts/setup.sh"  # bfs, find, time and the build tools
if [[ ! -f $build/CMakeCache.txt && $build == "$src/build/release" ]]; then
    (cd "$src" && cmake --preset release >/dev/null)
fi
[[ -f $build/CMakeCache.txt ]] ||
    die "$build is not a configured build folder; make one with:
  cmake -S $src -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BUILD_GUI=OFF -DTAVRIN_BUILD_BENCH=ON"
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ $build_type == Release ]] ||
    echo "run-lister-bench: warning: $build is a '$build_type' build, not Release" >&2
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "TAVRIN_BENCH_RUNS must be a positive number"
for tool in bfs find /usr/bin/time; do
    command -v "$tool" >/dev/null || die "$tool is missing (Debian packages bfs, findutils, time)"
done
# The benchmark programs are built only when asked.
cmake "$build" -DTAVRIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target tavrin-list bench_gen_tree -- -j2 >/dev/null ||
    die "building tavrin-list and bench_gen_tree failed"
tavrin=$build/cli/tavrin-list
gen=$build/bench/bench_gen_tree
[[ -x $tavrin && -x $gen ]] || die "tavrin-list or bench_gen_tree not found in $build"

# The same fields as tavrin-list: name ("/" after a folder's), full path, size ("-"
# for a folder), local date; hidden names are neither printed nor entered, and the
# folder given is not printed itself. -type d follows links under -L, as the lister.
full_dir='%f/\t%p\t-\t%TY-%Tm-%Td %TH:%TM'
full_file='%f\t%p\t%s\t%TY-%Tm-%Td %TH:%TM'

# The same fields, 0x01-separated and NUL-ended, for comparing whole records.
check_dir='%f/\001%p\001-\001%TY-%Tm-%Td %TH:%TM\0'
check_file='%f\001%p\001%s\001%TY-%Tm-%Td %TH:%TM\0'

# run TOOL MODE TREE [END]: one listing to stdout, records ended by END (default "\n";
# "\0" for counting records whose names hold a newline).
run() {
    local tool=$1 mode=$2 tree=$3 end=${4:-'\n'}
    case $tool/$mode in
        tavrin/all) "$tavrin" --show both --recursive --full-path --size --date "$tree" ;;
        tavrin/names) "$tavrin" --show both --recursive "$tree" ;;
        bfs/all | find/all)
            "$tool" -L "$tree" -mindepth 1 -name '.*' -prune -o \
                \( -type d -printf "$full_dir$end" \) -o -printf "$full_file$end" ;;
        bfs/names | find/names)
            "$tool" -L "$tree" -mindepth 1 -name '.*' -prune -o -printf "%f$end" ;;
    esac
}

command_text() {
    local tool=$1 mode=$2
    case $tool/$mode in
        tavrin/all) echo "tavrin-list --show both --recursive --full-path --size --date TREE" ;;
        tavrin/names) echo "tavrin-list --show both --recursive TREE" ;;
        */all) printf '%s\n' "$tool -L TREE -mindepth 1 -name '.*' -prune -o \\( -type d -printf '$full_dir\\n' \\) -o -printf '$full_file\\n'" ;;
        */names) printf '%s\n' "$tool -L TREE -mindepth 1 -name '.*' -prune -o -printf '%f\\n'" ;;
    esac
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Lines tavrin-list prints, and records the other tools print (NUL-ended, so a name
# holding a newline counts once).
count_records() {
    local tool=$1 mode=$2 tree=$3
    if [[ $tool == tavrin ]]; then
        run "$tool" "$mode" "$tree" | wc -l
    else
        # bfs and find exit with 1 after meeting the link loop.
        { run "$tool" "$mode" "$tree" '\0' 2>/dev/null || true; } | tr -cd '\0' | wc -c
    fi
}

mkdir -p "$cache"
trees=()
for size in $sizes; do
    [[ $size =~ ^[0-9]+$ ]] || die "bad tree size '$size'"
    tree=$cache/tree-$size-seed$seed
    if [[ ! -f $tree.made ]]; then
        # A tree without its stamp is a leftover of an interrupted run.
        rm -rf "$tree"
        echo "making $tree ..." >&2
        "$gen" "$tree" "$size" "$seed" >"$tree.made.tmp"
        mv "$tree.made.tmp" "$tree.made"
    fi
    trees+=("$tree")
done

echo "# tavrin-list against bfs and find"
echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(uname -sr), $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
# shellcheck disable=SC2185  # find's version, not a search
echo "bfs: $(bfs --version | head -1); find: $(find --version | head -1)"
echo "TZ=${TZ-(unset)}, /etc/localtime -> $(readlink /etc/localtime || echo none)"
echo "median of $runs interleaved runs after one warm-up run of each; output to /dev/null"
echo
for mode in all names; do
    for tool in tavrin bfs find; do echo "    $(command_text $tool $mode)"; done
done
echo

# time_run TOOL MODE TREE: prints "wall cpu" in seconds (cpu = user + system) of
# one listing to /dev/null.
time_run() {
    local TIMEFORMAT='%3R %3U %3S' t
    t=$( { time run "$@" >/dev/null 2>&1; } 2>&1) || true
    awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$t"
}

results=()
tools=(tavrin bfs find)
for tree in "${trees[@]}"; do
    # Warm the cache: every folder and inode read once.
    find -L "$tree" >/dev/null 2>&1 || true
    echo "$(basename "$tree"): $(cat "$tree.made")"
    if [[ $verify == 1 ]]; then
        run tavrin all "$tree" >"$cache/tavrin.out"
        for tool in bfs find; do
            "$tool" -L "$tree" -mindepth 1 -name '.*' -prune -o \( -type d -printf "$check_dir" \) \
                -o -printf "$check_file" >"$cache/tool.out" 2>/dev/null || true
            echo "  tavrin-list against $tool, all columns, order aside:"
            { python3 "$src/bench/compare_listings.py" "$cache/tool.out" "$cache/tavrin.out" ||
                true; } | sed 's/^/    /'
        done
        rm -f "$cache/tavrin.out" "$cache/tool.out"
    fi
    for mode in all names; do
        declare -A wall=() cpu=()
        for tool in "${tools[@]}"; do
            time_run "$tool" "$mode" "$tree" >/dev/null  # warm-up
        done
        for ((r = 0; r < runs; r++)); do
            for tool in "${tools[@]}"; do
                read -r w c < <(time_run "$tool" "$mode" "$tree")
                wall[$tool]+="$w "
                cpu[$tool]+="$c "
            done
        done
        declare -A med=() medcpu=() lines=()
        for tool in "${tools[@]}"; do
            med[$tool]=$(tr ' ' '\n' <<<"${wall[$tool]}" | grep . | median)
            medcpu[$tool]=$(tr ' ' '\n' <<<"${cpu[$tool]}" | grep . | median)
            lines[$tool]=$(count_records "$tool" "$mode" "$tree")
        done
        columns=()
        [[ $mode == all ]] && columns=(--full-path --size --date)
        /usr/bin/time -f %M -o "$cache/peak.txt" \
            "$tavrin" --show both --recursive "${columns[@]}" "$tree" >/dev/null
        peak=$(awk '{ printf "%.1f", $1 / 1024 }' "$cache/peak.txt")
        echo "  $mode, wall s: tavrin ${wall[tavrin]}| bfs ${wall[bfs]}| find ${wall[find]}"
        echo "  $mode, cpu s:  tavrin ${cpu[tavrin]}| bfs ${cpu[bfs]}| find ${cpu[find]}"
        results+=("| $(basename "$tree") | $mode | ${med[tavrin]} | ${med[bfs]} | ${med[find]} | $(ratio "${med[tavrin]}" "${med[bfs]}") | $(ratio "${med[tavrin]}" "${med[find]}") | $(ratio "${medcpu[tavrin]}" "${medcpu[bfs]}") | $peak | ${lines[tavrin]} | ${lines[bfs]} | ${lines[find]} |")
        unset wall cpu med medcpu lines
    done
done

echo
echo "| tree | columns | tavrin-list s | bfs -L s | find -L s | tavrin/bfs | tavrin/find | tavrin/bfs CPU | tavrin-list peak MiB | lines tavrin | records bfs | records find |"
echo "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
printf '%s\n' "${results[@]}"
echo
echo "columns: all = name, full path, size, date; names = name only. Times are medians of"
echo "wall-clock seconds; tavrin/bfs CPU compares the medians of user + system time, which"
echo "a busy machine disturbs less."
echo "Targets: tavrin/bfs <= 0.70 in both rows; peak memory < 8 MiB on the 1M tree."
echo "tavrin-list lists a link back to an ancestor as a folder (not entered); bfs and find"
echo "report it as a loop and print nothing for it, hence one line more per such link."
