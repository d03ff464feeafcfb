# shellcheck shell=bash
# shellcheck disable=SC2154,SC2016 # set by run-walk-bench.sh, which sources this; the peers' commands run through bash -c
# The slow share of bench/run-walk-bench.sh, sourced by it: mounting bench_slowfs
# in either mode, the requests each run makes (read from the daemon's --stats file
# before and after it), and the share cases, all columns and names only.
#
# Modes: "nocache" caches nothing ($latency us a request), "cache" caches as an NFS
# or SMB mount does ($cache_latency us a request; see bench/slowfs/slowfs.cpp).
# The share's limit of a walk is its requests x the mean wait of a request measured
# by the daemon (the delay and a little more) / the requests served at once.
# The daemon stands for a server elsewhere: it runs on the processors the walk is
# not given, where there are any.

share_mnt="" share_pid="" share_stats="" share_latency=0 share_mode=""

# mounted AT: asked of the kernel's table, not of the mount point, which would wait.
mounted() { awk -v at="$1" '$5 == at { found = 1 } END { exit !found }' /proc/self/mountinfo; }

# share_mount MODE TREE LATENCY_US [OPTION...]: mounts TREE through the slow file
# system; false when it cannot be mounted here.
share_mount() {
    local mode=$1 tree=$2 i
    share_mode=$mode share_latency=$3
    shift 3
    share_mnt=$(mktemp -d /tmp/tavrin-share.XXXXXX)
    share_stats=$(mktemp /tmp/tavrin-share-stats.XXXXXX)
    local options=(--latency-us "$share_latency" --stats "$share_stats" "$@")
    [[ $mode == cache ]] && options+=(--cache)
    "$slowfs" "$tree" "$share_mnt" "${options[@]}" -f >"$share_stats.log" 2>&1 &
    share_pid=$!
    for ((i = 0; i < 200; i++)); do
        mounted "$share_mnt" && [[ -s $share_stats ]] && return 0
        kill -0 "$share_pid" 2>/dev/null || break
        sleep 0.05
    done
    echo "  the slow file system could not be mounted: $(head -c 300 "$share_stats.log")"
    share_unmount
    return 1
}

share_unmount() {
    [[ -n $share_pid ]] || return 0
    { kill -KILL "$share_pid" && wait "$share_pid"; } 2>/dev/null || true
    fusermount3 -u -z "$share_mnt" 2>/dev/null || umount -l "$share_mnt" 2>/dev/null || true
    rmdir "$share_mnt" 2>/dev/null || true
    rm -f "$share_stats" "$share_stats.new" "$share_stats.log"
    share_pid=""
}

# The daemon's processors: those the walk is not given, else all of them.
daemon_cores=0
share_pin_daemon() {
    local all
    all=$(nproc)
    if ((n_cores < all)); then
        daemon_cores=$((all - n_cores))
        taskset -a -cp "$(cpu_list "$all" | cut -d, -f$((n_cores + 1))-)" "$share_pid" >/dev/null
    else
        daemon_cores=$all
        taskset -a -cp "$(cpu_list "$all")" "$share_pid" >/dev/null
    fi
}

# One line of the daemon's figures: requests, cpu ms, the counts by kind, "|", the
# microseconds at each number in flight.
share_snapshot() {
    awk 'NR == 1 { r = $1; c = $4 } NR == 2 { for (i = 3; i <= NF; i += 2) o = o " " $i }
         NR == 3 { for (i = 2; i <= NF; i++) h = h " " $i } END { print r, c o, "|" h }' "$share_stats"
}
# Fields of a snapshot difference, in the order share_snapshot writes them.
op_names=(lookup getattr readlink opendir readdir readdirplus open read statfs)

share_before() {
    # Past the caching share's timeouts: every run starts from what the kernel no
    # longer trusts, as the first walk of the day would.
    [[ $share_mode == cache ]] && sleep 1.1
    sleep 0.06  # the daemon rewrites its figures every 20 ms
    snapshot_before=$(share_snapshot)
}

declare -A share_requests share_daemon_ms share_ops share_inflight
share_after() {
    local key=$1 after
    sleep 0.06
    after=$(share_snapshot)
    local diff
    diff=$(awk -v a="$snapshot_before" -v b="$after" 'BEGIN {
        n = split(a, x, " "); split(b, y, " ")
        for (i = 1; i <= n; ++i) printf "%s%s", (i > 1 ? " " : ""), (x[i] == "|") ? "|" : y[i] - x[i]
        print "" }')
    share_requests[$key]+="${diff%% *} "
    share_daemon_ms[$key]+="$(cut -d' ' -f2 <<<"$diff") "
    share_ops[$key]=$(cut -d' ' -f3- <<<"${diff%%|*}")
    # The histogram summed over the runs.
    share_inflight[$key]=$(awk -v a="${share_inflight[$key]:-}" -v b="${diff#*|}" 'BEGIN {
        n = split(b, y, " "); split(a, x, " ")
        for (i = 1; i <= n; ++i) printf "%s%d", (i > 1 ? " " : ""), x[i] + y[i]; print "" }')
}

# share_figures KEY: sets requests (median), wait_us (a request's mean wait),
# limit (requests x wait_us / servers, s), bound (processors, s), mean_inflight and
# full_share (the part of the walk's time with every server busy) for KEY.
share_figures() {
    local key=$1 runs_done daemon_s
    # shellcheck disable=SC2086 # one figure a word
    requests=$(printf '%s\n' ${share_requests[$key]} | median)
    # shellcheck disable=SC2086
    daemon_s=$(printf '%s\n' ${share_daemon_ms[$key]} | median | awk '{ printf "%.2f", $1 / 1000 }')
    runs_done=$(wc -w <<<"${share_requests[$key]}")
    # Each request's real wait (the delay, the daemon's own time, waking up): the
    # time requests spent waiting, over the requests, from the in-flight figures.
    wait_us=$(awk -v h="${share_inflight[$key]}" -v r="${share_requests[$key]}" 'BEGIN {
        n = split(h, x, " "); for (i = 1; i <= n; ++i) s += (i - 1) * x[i]
        m = split(r, y, " "); for (i = 1; i <= m; ++i) q += y[i]; printf "%.0f", (q > 0) ? s / q : 0 }')
    limit=$(awk -v r="$requests" -v l="$wait_us" -v t="$servers" 'BEGIN { printf "%.2f", r * l / 1e6 / t }')
    bound=$(awk -v c="${cpu[$key]}" -v d="$daemon_s" -v n="$n_cores" -v m="$daemon_cores" -v all="$(nproc)" 'BEGIN {
        if (n < all) { a = c / n; b = d / m; printf "%.2f", (a > b) ? a : b } else printf "%.2f", (c + d) / all }')
    daemon_cpu=$daemon_s
    read -r mean_inflight full_share < <(awk -v h="${share_inflight[$key]}" -v w="${wall[$key]}" -v k="$runs_done" -v t="$servers" 'BEGIN {
        n = split(h, x, " "); for (i = 1; i <= n; ++i) s += (i - 1) * x[i]
        total = w * k * 1e6; printf "%.1f %.0f%%\n", s / total, 100 * x[t + 1] / total }')
}

share_details=()
# share_detail KEY CASE: the line of the request table for one tool.
share_detail() {
    local key=$1 what=$2 i ops=() by_kind=""
    share_figures "$key"
    read -r -a ops <<<"${share_ops[$key]}"
    for i in "${!op_names[@]}"; do
        ((${ops[i]:-0} == 0)) || by_kind+="${by_kind:+, }${op_names[i]} ${ops[i]}"
    done
    share_details+=("| $share_mode ${share_latency} µs | $what | $n_cores | ${label_of[$key]} | $requests ($by_kind) | $limit s (wait $wait_us µs) | $bound s (cpu ${cpu[$key]} s + daemon $daemon_cpu s) | ${wall[$key]} s | $mean_inflight of $servers; all busy $full_share |")
}

# share_row LABEL KEY_A KEY_B: at most 0.9x B, or both within 1.1x of their limit.
share_row() {
    local label=$1 a=$2 b=$3 r lim_a lim_b verdict
    r=$(ratio "${wall[$a]}" "${wall[$b]}")
    share_figures "$a"; lim_a=$limit
    share_figures "$b"; lim_b=$limit
    verdict=$(awk -v r="$r" -v wa="${wall[$a]}" -v wb="${wall[$b]}" -v la="$lim_a" -v lb="$lim_b" 'BEGIN {
        print (r <= 0.9 || (wa <= 1.1 * la && wb <= 1.1 * lb)) ? "met" : "not met" }')
    rows+=("| $n_cores | $label | ${label_of[$a]} ${wall[$a]} s (cpu ${cpu[$a]}; limit $lim_a s) | ${label_of[$b]} ${wall[$b]} s (cpu ${cpu[$b]}; limit $lim_b s) | $r | ≤ 0.9, or both ≤ 1.1× their limit | $verdict |")
}

# share_case WHAT: one share case (all | names) in each mode at $n_cores.
share_case() {
    local what=$1 mode tree columns=() bfs_fn=bfs_names
    [[ $what == all ]] && columns=("${all_columns[@]}") bfs_fn=bfs_all
    if [[ ! -c /dev/fuse ]]; then row_skipped "share, $what" "no /dev/fuse"; return 0; fi
    if [[ ! -x $slowfs ]]; then row_skipped "share, $what" "no bench_slowfs (libfuse3-dev missing?)"; return 0; fi
    tree=$(tree_of 20000)
    find "$tree" >/dev/null  # the source itself warm
    for mode in $share_modes; do
        local delay=$latency
        [[ $mode == cache ]] && delay=$cache_latency
        share_mount "$mode" "$tree" "$delay" || { row_skipped "share $mode, $what" "cannot mount FUSE here"; continue; }
        servers=$(head -1 "$share_stats" | cut -d' ' -f3)
        share_pin_daemon
        group_clear
        share_requests=() share_daemon_ms=() share_ops=() share_inflight=()
        group_add tavrin "tavrin-list" "${lister[@]}" "${columns[@]}" "$share_mnt"
        [[ -z $bfs4 ]] || group_add bfs4 "bfs $(bfs4_version) -j16" env BFS="$bfs4" BFS_JOBS=16 bash -c "$bfs_fn \"\$0\"" "$share_mnt"
        group_add fd "fdfind --no-ignore --follow" fdfind --no-ignore --follow . "$share_mnt"
        echo "  share ($mode, $delay µs a request), 20k tree, $what, $(cores_word) (daemon on $daemon_cores):"
        # Once untimed: the first walk of a new mount also makes the kernel's inodes.
        "${lister[@]}" "${columns[@]}" "$share_mnt" >/dev/null 2>&1 || true
        warm_up=false before_each=share_before after_each=share_after group_run "$share_runs"
        local key
        for key in "${group_keys[@]}"; do share_detail "$key" "$what"; done
        if [[ -n $bfs4 ]]; then
            share_row "share $mode 20k, $what ÷ bfs 4 -j16" tavrin bfs4
        else
            row_skipped "share $mode 20k, $what vs bfs 4" "TAVRIN_BENCH_BFS4 not set"
        fi
        share_row "share $mode 20k, $what ÷ fdfind (paths)" tavrin fd
        share_unmount
    done
}
case_share_all() { share_case all; }
case_share_names() { share_case names; }

print_share_details() {
    ((${#share_details[@]})) || return 0
    echo
    echo "| share | case | cores | tool | requests (by kind, in the last run) | share's limit | processors' bound | took | mean in flight |"
    echo "|---|---|---:|---|---|---:|---|---:|---|"
    printf '%s\n' "${share_details[@]}"
}
