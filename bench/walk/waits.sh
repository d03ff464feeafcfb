# shellcheck shell=bash
# shellcheck disable=SC2154 # set by run-walk-bench.sh, which sources this
# The waits of bench/run-walk-bench.sh, sourced by it (after share.sh): how soon
# the first line shows on a terminal when the share is slow, and how much
# processor time a walk uses while the share does not answer at all.

# A start folder with a 4,000-entry sub-folder, a few files and a small folder.
first_line_tree() {
    local tree=$cache/first-line-4000
    if [[ ! -d $tree ]]; then
        perl -e 'my $t = shift; mkdir $t or die; mkdir "$t/big" or die; mkdir "$t/small" or die;
            for my $i (0 .. 3999) { open(my $f, ">", sprintf("%s/big/entry-%04d.txt", $t, $i)) or die; }
            for my $i (0 .. 9) { open(my $f, ">", "$t/file-$i.txt") or die; open(my $g, ">", "$t/small/s-$i") or die; }' \
            "$tree.new" && mv "$tree.new" "$tree"
    fi
    echo "$tree"
}

# first_line_of MODE TEXT COMMAND...: the median seconds to the first line holding
# TEXT over $share_runs runs.
first_line_of() {
    local mode=$1 text=$2 i times=() t
    shift 2
    for ((i = 0; i < share_runs; ++i)); do
        [[ $mode == cache ]] && sleep 1.1  # past the kernel's timeouts
        t=$("$first_line" --timeout 120 --containing "$text" "$@") || t=120
        times+=("$t")
    done
    echo "    $(basename "$1"): ${times[*]}" >&2
    printf '%s\n' "${times[@]}" | median
}

# Two rows a mode: the 4,000-entry folder as the start folder (its first line), and
# as a sub-folder of the start folder (the first of its lines in the walk of the
# start folder, which reads it ahead while the start folder's lines are written).
case_first_line() {
    local tree mode folder text what a b r
    if [[ ! -c /dev/fuse || ! -x $slowfs ]]; then row_skipped "first line on a share" "no FUSE here"; return 0; fi
    tree=$(first_line_tree)
    for mode in $share_modes; do
        share_mount "$mode" "$tree" "$first_line_latency" || { row_skipped "first line, $mode share" "cannot mount FUSE here"; continue; }
        echo "  first line on a terminal, $mode share at $first_line_latency µs a request, all columns:"
        for folder in big .; do
            text="" what="a 4,000-entry start folder"
            [[ $folder == . ]] && text="/big/entry-" what="a 4,000-entry sub-folder"
            a=$(first_line_of "$mode" "$text" "${lister[@]}" "${all_columns[@]}" "$share_mnt/$folder")
            b=$(first_line_of "$mode" "$text" find -L "$share_mnt/$folder" -mindepth 1 -name '.*' -prune -o \
                \( -type d -printf "$full_dir" \) -o -printf "$full_file")
            r=$(ratio "$a" "$b")
            rows+=("| all | first line, $mode share $((first_line_latency / 1000)) ms, $what | tavrin-list $a s | GNU find $b s | $r | ≤ 2 | $(met "$r" 2) |")
        done
        share_unmount
    done
}

# cpu_seconds PID: the processor time the process has used so far (all threads).
cpu_seconds() {
    awk -v tick="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.2f", ($12 + $13) / tick }' "/proc/$1/stat"
}

# idle_wait LABEL SETTLE COMMAND...: starts COMMAND on the share that never answers,
# and adds a row with its processor time over $idle_seconds after SETTLE seconds.
idle_wait() {
    local label=$1 settle=$2 pid start used i
    shift 2
    env --default-signal=INT "$@" >/dev/null 2>&1 &
    pid=$!
    sleep "$settle"
    start=$(cpu_seconds "$pid" 2>/dev/null) || start=""
    sleep "$idle_seconds"
    used=$(cpu_seconds "$pid" 2>/dev/null) || used=""
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 100 && $(kill -0 "$pid" 2>/dev/null && echo 1 || echo 0); i++)); do sleep 0.05; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [[ -z $start || -z $used ]]; then
        row_skipped "$label" "it ended before the ${idle_seconds} s were up"
        return 0
    fi
    used=$(awk -v a="$start" -v b="$used" 'BEGIN { printf "%.2f", b - a }')
    echo "    $label: $used s of processor time in $idle_seconds s ($start s before them, starting)"
    rows+=("| all | $label, CPU in $idle_seconds s | $used s | | | ≤ 0.05 s | $(met "$used" 0.05) |")
}

case_idle_wait() {
    local tree app=$build/app/tavrin-utility home
    if [[ ! -c /dev/fuse || ! -x $slowfs ]]; then row_skipped "idle wait on a share" "no FUSE here"; return 0; fi
    tree=$(first_line_tree)
    # Every request held 1,000 s, and given up when its caller is killed.
    share_mount nocache "$tree" 1000000000 --interruptible || { row_skipped "idle wait" "cannot mount FUSE here"; return 0; }
    echo "  a share that never answers:"
    idle_wait "tavrin-list on a share that never answers" 0 "${lister[@]}" "${all_columns[@]}" "$share_mnt"
    if [[ -x $app ]]; then
        # The window offscreen, started on the share as a file manager starts it;
        # its start-up (a second) is left out.
        home=$(mktemp -d /tmp/tavrin-idle-home.XXXXXX)
        idle_wait "the window listing a share that never answers" 2 env QT_QPA_PLATFORM=offscreen \
            HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" "$app" "$share_mnt"
        rm -rf "$home"
    else
        row_skipped "the window on a share that never answers" "tavrin-utility was not built"
    fi
    share_unmount
}
