# shellcheck shell=bash
# shellcheck disable=SC2154,SC2034 # shared with run-walk-bench.sh, which sources this
# Timing helpers of bench/run-walk-bench.sh, sourced by it: running a group of
# commands interleaved on a chosen number of cores, medians, ratios, targets and
# the rows of the final tables.
#
# A group is a set of commands measured together: group_add KEY COMMAND... names
# each one, group_run RUNS runs them in turn (KEY1 KEY2 ... KEY1 KEY2 ...) on the
# cores given by $cpus, after one warm-up run each unless warm_up=false, calling
# $before_each before every run. Then wall[KEY], cpu[KEY] (user + system) and
# peak_kib[KEY] hold the medians, and row LABEL KEY_A KEY_B TARGET adds a row.

# timed COMMAND...: one run, output to /dev/null; prints "wall cpu peakKiB".
timed() {
    # bfs exits 1 after meeting a link loop; the time is what counts here.
    /usr/bin/time -o "$times_file" -f '%e %U %S %M' "$@" >/dev/null 2>/dev/null || true
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' < <(tail -1 "$times_file")
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'; }

# met RATIO TARGET: "met" when RATIO <= TARGET, or with TARGET "<X" when below X.
met() {
    awk -v r="$1" -v t="$2" 'BEGIN {
        below = (substr(t, 1, 1) == "<"); if (below) t = substr(t, 2)
        print ((below ? r + 0 < t + 0 : r + 0 <= t + 0) ? "met" : "not met") }'
}
target_text() { [[ $1 == "<"* ]] && echo "< ${1#<}" || echo "≤ $1"; }

cores_word() { if ((n_cores == 1)); then echo "1 core"; else echo "$n_cores cores"; fi; }

# cpu_list N: the first N processors the script may use, as taskset takes them.
cpu_list() {
    taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' | awk -F- -v n="$1" '
        { last = ($2 == "") ? $1 : $2; for (c = $1; c <= last && got < n; ++c) { out = out (got ? "," : "") c; ++got } }
        END { print out }'
}

group_keys=()
declare -A group_command wall cpu peak_kib label_of
group_clear() { group_keys=(); group_command=(); wall=(); cpu=(); peak_kib=(); label_of=(); }
# group_add KEY LABEL COMMAND...
group_add() {
    local key=$1 label=$2; shift 2
    group_keys+=("$key")
    label_of[$key]=$label
    printf -v "group_command[$key]" '%q ' "$@"
}

# The hooks a part may set around each run (the share's counts use them).
before_each=true
after_each=true

group_run() {
    local n=$1 key i w c k
    declare -A walls cpu_runs peaks
    if ${warm_up:-true}; then
        for key in "${group_keys[@]}"; do
            $before_each
            eval "timed taskset -c $cpus ${group_command[$key]}" >/dev/null
        done
    fi
    for ((i = 0; i < n; ++i)); do
        for key in "${group_keys[@]}"; do
            $before_each
            read -r w c k < <(eval "timed taskset -c $cpus ${group_command[$key]}")
            $after_each "$key"
            walls[$key]+="$w "; cpu_runs[$key]+="$c "; peaks[$key]+="$k "
        done
    done
    for key in "${group_keys[@]}"; do
        # shellcheck disable=SC2086 # one figure a word
        wall[$key]=$(printf '%s\n' ${walls[$key]} | median)
        # shellcheck disable=SC2086
        cpu[$key]=$(printf '%s\n' ${cpu_runs[$key]} | median)
        # shellcheck disable=SC2086
        peak_kib[$key]=$(printf '%s\n' ${peaks[$key]} | median)
        echo "    ${label_of[$key]}: wall ${walls[$key]}(median ${wall[$key]} s), cpu median ${cpu[$key]} s"
    done
}

# row LABEL KEY_A KEY_B TARGET: A's median wall time against B's; TARGET "-" for
# none (the ratio is then only shown), else as met takes it.
rows=()
row() {
    local label=$1 a=$2 b=$3 target=$4 r verdict
    r=$(ratio "${wall[$a]}" "${wall[$b]}")
    if [[ $target == - ]]; then
        verdict="| no target here |"
    else
        verdict="| $(target_text "$target") | $(met "$r" "$target") |"
    fi
    rows+=("| $n_cores | $label | ${label_of[$a]} ${wall[$a]} s (cpu ${cpu[$a]}) | ${label_of[$b]} ${wall[$b]} s (cpu ${cpu[$b]}) | $r $verdict")
}
# A row that could not be measured, with the reason.
row_skipped() { rows+=("| ${n_cores:-} | $1 | skipped: $2 | | | | |"); }

print_rows() {
    echo
    echo "| cores | measure | tavrin-list | peer | ratio | target | verdict |"
    echo "|---:|---|---|---|---:|---|---|"
    printf '%s\n' "${rows[@]}"
}
