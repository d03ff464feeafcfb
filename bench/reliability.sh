#!/bin/sh
# The reliability figures: how the lister and tavrin-list fare under faults and at
# scale, as a Markdown table (case, outcome, time in seconds).
#
#   bench/reliability.sh [BUILD_DIR]      (default: build in the repository)
#
# The first half runs each group of the fault tests (tests/faults) on its own and times it;
# the time includes making the group's trees (for the million-entry folder that is
# most of it). The second half times tavrin-list itself on trees made beforehand (not timed)
# and on the system's own folders. Builds the fault tests and tavrin-list in BUILD_DIR
# first (configuring it when needed). Exit status 1 when a case failed.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
export TZ=UTC LC_ALL=C.UTF-8

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j 2 --target tavrin_faults tavrin_faults_as_nobody tavrin-list >/dev/null
faults="$build/tests/faults/tavrin_faults"
# The cases that run as nobody are a program of their own.
faults_as_nobody="$build/tests/faults/tavrin_faults_as_nobody"
list="$build/cli/tavrin-list"

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-reliability-XXXXXX")
# shellcheck disable=SC2317 # called by the trap
cleanup() { chmod -R u+rwx "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
failed=0
row() { printf '| %s | %s | %s |\n' "$1" "$2" "$3"; }

echo "| case | outcome | time (s) |"
echo "|---|---|---|"

# --- The fault tests, group by group ---------------------------------
# fault_group LABEL FILTER [PROGRAM]: the cases FILTER names, of PROGRAM (default:
# the fault tests that run as root).
fault_group() {
    label=$1
    filter=$2
    program=${3:-$faults}
    start=$(now)
    "$program" --gtest_filter="$filter" >"$work/gtest.log" 2>&1 || true
    end=$(now)
    total=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from.*ran.*/\1/p' "$work/gtest.log")
    passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}.*/\1/p' "$work/gtest.log")
    skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}.*/\1/p' "$work/gtest.log")
    total=${total:-0} passed=${passed:-0} skipped=${skipped:-0}
    if [ "$total" -eq 0 ]; then
        outcome="NO TESTS RAN"
        failed=1
    elif [ "$passed" -eq "$total" ]; then
        outcome="pass ($total of $total)"
    elif [ $((passed + skipped)) -eq "$total" ]; then
        outcome="pass ($passed), skipped ($skipped)"
    else
        outcome="**FAIL** ($passed of $total pass)"
        failed=1
    fi
    row "$label" "$outcome" "$(seconds "$start" "$end")"
}

fault_group "Unreadable folder, scripted failures (open, start, mid-folder read, start folder)" \
    'Walk/ScriptedFailure.*:ScriptedFailure.*'
fault_group "Tiny handle caps and scarce descriptors, scripted deep tree" 'Walk/ScriptedCaps.*'
fault_group "Unreadable folder (modes 000, 111, 444) walked as nobody" 'Walk/UnreadableFolder.*' \
    "$faults_as_nobody"
fault_group "Unreadable folder: tavrin-list exits 1 and names it" 'UnreadableFolderCommand.*' \
    "$faults_as_nobody"
fault_group "Folder removed, renamed, replaced (file, FIFO, link) during the walk" \
    'Walk/ChangedDuringWalk.*:ChangedDuringWalk.*'
fault_group "Links: loops to ancestors, self-loop, mutual loop, dangling, shared targets" \
    'Walk/Links.*'
fault_group "FIFOs, sockets and device files (never opened)" 'SpecialFiles.*'
fault_group "Walk of /dev ends" 'Walk/SystemFolder.WalkEnds/Dev'
fault_group "Walk of /sys ends" 'Walk/SystemFolder.WalkEnds/Sys'
fault_group "Walk of /proc ends (its own file system, links not followed)" \
    'Walk/SystemFolder.WalkEnds/Proc'
fault_group "20,000-deep chain (caps 16, 2, 3; ulimit -n 32)" 'Walk/DeepChain.*'
fault_group "20,000-deep chain, tavrin-list under ulimit -n 32" 'DeepChainCommand.*'
fault_group "Paths past 4,096 bytes (walk, command, start folder)" 'LongPath.*'
fault_group "Deep and wide tree with caps 2, 3 and ulimit -n 32, 16, 10" 'Walk/DeepAndWide.*'
fault_group "1,000,000 entries in one folder (making it included)" 'BigFolder.*'
fault_group "Closed pipe: ends at once, quietly (SIGPIPE default or ignored)" \
    'Command/ClosedPipe.*:ClosedPipe.*'
fault_group "Write errors: /dev/full, closed standard output" 'Command/WriteError.*:WriteError.*'

# --- tavrin-list itself --------------------------------------------------------
# Runs the command with its output counted: the outcome is the line count, the
# exit status and the number of folders it could not read (exit 1 says so).
command_row() {
    label=$1
    shift
    start=$(now)
    lines=$( (set +e; "$@" 2>"$work/stderr"; echo $? >"$work/rc") | wc -l)
    end=$(now)
    status=$(cat "$work/rc")
    unreadable=$(grep -c 'cannot read folder' "$work/stderr" || true)
    outcome="$lines lines, exit $status"
    [ "$unreadable" -eq 0 ] || outcome="$outcome ($unreadable folders unreadable)"
    if [ "$status" -ne 0 ] && [ "$unreadable" -eq 0 ]; then
        outcome="**$outcome**: $(head -c 200 "$work/stderr")"
        failed=1
    fi
    row "$label" "$outcome" "$(seconds "$start" "$end")"
}

# The trees (not timed): perl is always there on Debian and makes them quickly.
(cd "$work" && perl -e 'mkdir "big" or die; chdir "big" or die;
    for my $i (0 .. 999999) { open(my $f, ">", sprintf("f%07d", $i)) or die; }')
(cd "$work" && perl -e 'mkdir "chain" or die; chdir "chain" or die;
    for (1 .. 20000) { mkdir "d" or die; chdir "d" or die; } open(my $f, ">", "leaf") or die;')
(cd "$work" && perl -e 'mkdir "long" or die; chdir "long" or die; my $n = "n" x 250;
    for (1 .. 20) { mkdir $n or die; chdir $n or die; } open(my $f, ">", "end") or die;')

command_row "tavrin-list, 1,000,000 entries, names only" "$list" "$work/big"
command_row "tavrin-list, 1,000,000 entries, all columns" \
    "$list" --show both --full-path --size --date "$work/big"
command_row "tavrin-list, 20,000-deep chain" "$list" --show both --recursive "$work/chain"
command_row "tavrin-list, 20,000-deep chain, ulimit -n 32" \
    sh -c 'ulimit -n 32 && exec "$@"' sh "$list" --show both --recursive "$work/chain"
command_row "tavrin-list, paths past 4,096 bytes, full paths" \
    "$list" --show both --recursive --full-path "$work/long"
for folder in /dev /sys /proc; do
    [ -d "$folder" ] || continue
    command_row "tavrin-list, $folder, recursive, all columns" \
        "$list" --show both --recursive --full-path --size --date "$folder"
done

# Ends at once when the reader leaves: a walk of a big folder, read by head.
start=$(now)
status=$( (set +e; "$list" --show both --recursive --full-path /usr 2>"$work/stderr"
    echo $? >"$work/rc") | head -1 >/dev/null; cat "$work/rc")
end=$(now)
if [ "$status" = 141 ] && [ ! -s "$work/stderr" ]; then
    outcome="ends by SIGPIPE (status 141), nothing on stderr"
else
    outcome="**status $status**, stderr: $(head -c 200 "$work/stderr")"
    failed=1
fi
row "tavrin-list --recursive /usr \| head -1" "$outcome" "$(seconds "$start" "$end")"

set +e
"$list" --show both --recursive "$work/chain" >/dev/full 2>"$work/stderr"
status=$?
set -e
if [ "$status" -ne 0 ] && grep -q 'write error: No space left on device' "$work/stderr"; then
    outcome="exit $status: $(cat "$work/stderr")"
else
    outcome="**exit $status**, stderr: $(head -c 200 "$work/stderr")"
    failed=1
fi
row "tavrin-list > /dev/full" "$outcome" "-"

exit $failed
