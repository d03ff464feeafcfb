# shellcheck shell=bash
# shellcheck disable=SC2154,SC2016 # set by run-walk-bench.sh, which sources this; the peers' commands run through bash -c
# The cases of bench/run-walk-bench.sh on a local disk, sourced by it: the warm 1M
# tree with every column, names only and name + path, the cold cache, and the peak
# memory on the 3M tree. Each case_* function measures one core count ($n_cores,
# processors $cpus) and adds its rows.

# The peers' commands, given the binary as BFS (and its thread count as BFS_JOBS).
full_dir='%f/\t%p\t-\t%TY-%Tm-%Td %TH:%TM\n'
full_file='%f\t%p\t%s\t%TY-%Tm-%Td %TH:%TM\n'
# shellcheck disable=SC2317 # run through bash -c
bfs_all() { "${BFS:-bfs}" ${BFS_JOBS:+-j"$BFS_JOBS"} -L "$1" -mindepth 1 -name '.*' -prune -o \( -type d -printf "$full_dir" \) -o -printf "$full_file"; }
# shellcheck disable=SC2317
bfs_names() { "${BFS:-bfs}" ${BFS_JOBS:+-j"$BFS_JOBS"} -L "$1" -mindepth 1 -name '.*' -prune -o -printf '%f\n'; }
# shellcheck disable=SC2317
bfs_paths() { "${BFS:-bfs}" ${BFS_JOBS:+-j"$BFS_JOBS"} -L "$1" -mindepth 1 -name '.*' -prune -o -printf '%f\t%p\n'; }
export -f bfs_all bfs_names bfs_paths
export full_dir full_file

# "bfs 4.1" from the binary given.
bfs4_version() { "$bfs4" --version | head -1 | grep -o '[0-9][0-9.]*' | head -1; }

# Targets by core count (rows with "-" only show the ratio).
target_all_vs_bfs() { if ((n_cores <= 2)); then echo 0.7; elif ((n_cores <= 4)); then echo 0.5; else echo 0.35; fi; }
target_all_vs_one() { case $n_cores in 1) echo 1.02 ;; 2) echo 0.85 ;; *) echo - ;; esac; }
target_names_vs_one() { if ((n_cores <= 2)); then echo 1.02; elif ((n_cores >= 8)); then echo 0.4; else echo -; fi; }
target_names_vs_bfs() { if ((n_cores >= 15)); then echo "<1"; elif ((n_cores >= 8)); then echo 0.5; else echo -; fi; }
target_below_at_15() { if ((n_cores >= 15)); then echo "<1"; else echo -; fi; }

have_bfs4() { [[ -n $bfs4 ]] || { row_skipped "$1 vs bfs 4" "TAVRIN_BENCH_BFS4 not set"; return 1; }; }

case_warm_all() {
    local tree
    tree=$(tree_of 1000000)
    group_clear
    group_add tavrin "tavrin-list" "${lister[@]}" "${all_columns[@]}" "$tree"
    group_add one "tavrin-list -j 1" "${lister[@]}" -j 1 "${all_columns[@]}" "$tree"
    [[ -z $bfs4 ]] || group_add bfs4 "bfs $(bfs4_version) -L -printf" env BFS="$bfs4" bash -c 'bfs_all "$0"' "$tree"
    echo "  warm 1M tree, all columns, $(cores_word):"
    group_run "$runs"
    row "warm 1M, all columns ÷ -j 1" tavrin one "$(target_all_vs_one)"
    have_bfs4 "warm 1M, all columns" && row "warm 1M, all columns ÷ bfs 4" tavrin bfs4 "$(target_all_vs_bfs)"
    return 0
}

case_warm_names() {
    local tree
    tree=$(tree_of 1000000)
    group_clear
    group_add tavrin "tavrin-list" "${lister[@]}" "$tree"
    group_add one "tavrin-list -j 1" "${lister[@]}" -j 1 "$tree"
    [[ -z $bfs4 ]] || group_add bfs4 "bfs $(bfs4_version) -printf '%f\n'" env BFS="$bfs4" bash -c 'bfs_names "$0"' "$tree"
    group_add fd "fdfind --no-ignore --follow" fdfind --no-ignore --follow . "$tree"
    echo "  warm 1M tree, names only, $(cores_word):"
    group_run "$runs"
    row "warm 1M, names ÷ -j 1" tavrin one "$(target_names_vs_one)"
    have_bfs4 "warm 1M, names" && row "warm 1M, names ÷ bfs 4 names" tavrin bfs4 "$(target_names_vs_bfs)"
    row "warm 1M, names ÷ fdfind (paths)" tavrin fd "$(target_below_at_15)"
}

case_warm_paths() {
    local tree
    tree=$(tree_of 1000000)
    group_clear
    group_add tavrin "tavrin-list --full-path" "${lister[@]}" --full-path "$tree"
    [[ -z $bfs4 ]] || group_add bfs4 "bfs $(bfs4_version) -printf '%f\t%p\n'" env BFS="$bfs4" bash -c 'bfs_paths "$0"' "$tree"
    group_add fd "fdfind --no-ignore --follow" fdfind --no-ignore --follow . "$tree"
    echo "  warm 1M tree, name + path, $(cores_word):"
    group_run "$runs"
    row "warm 1M, name + path ÷ fdfind" tavrin fd "$(target_below_at_15)"
    have_bfs4 "warm 1M, name + path" && row "warm 1M, name + path ÷ bfs 4" tavrin bfs4 "$(target_below_at_15)"
    return 0
}

drop_caches() { sync && echo 3 >/proc/sys/vm/drop_caches; }

case_cold_all() {
    local tree
    tree=$(tree_of 1000000)
    if ! (sync && echo 3 2>/dev/null >/proc/sys/vm/drop_caches); then
        row_skipped "cold 1M, all columns" "/proc/sys/vm/drop_caches cannot be written here"
        return 0
    fi
    have_bfs4 "cold 1M, all columns" || return 0
    group_clear
    group_add tavrin "tavrin-list" "${lister[@]}" "${all_columns[@]}" "$tree"
    group_add bfs4 "bfs $(bfs4_version) -L -printf" env BFS="$bfs4" bash -c 'bfs_all "$0"' "$tree"
    echo "  cold cache (dropped before every run), 1M tree, all columns, $(cores_word):"
    warm_up=false before_each=drop_caches group_run "$runs"
    row "cold 1M, all columns ÷ bfs 4" tavrin bfs4 0.75
}

case_memory() {
    local tree mib target
    tree=$(tree_of 3000000)
    group_clear
    group_add tavrin "tavrin-list" "${lister[@]}" "${all_columns[@]}" "$tree"
    echo "  peak memory, 3M tree, all columns, $(cores_word):"
    warm_up=false group_run 3
    mib=$(awk -v k="${peak_kib[tavrin]}" 'BEGIN { printf "%.1f", k / 1024 }')
    target=16
    ((n_cores <= 8)) || target=24
    rows+=("| $n_cores | peak RSS, 3M tree, all columns | $mib MiB (wall ${wall[tavrin]} s) | | | ≤ $target MiB | $(met "$mib" "$target") |")
}
