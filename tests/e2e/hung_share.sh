#!/usr/bin/env bash
# The real programs on a share that does not answer: a FUSE pass-through that holds
# every request for a minute, and gives a request up only when the process that
# waits on it is killed (as a network share's client does; a FUSE request a
# daemon has taken and never answers holds even a killed process). The window stays with the user: Esc while the folder
# is being opened brings "Listing Stopped" at once and the window takes keys again;
# Quit during a listing that waits on the share ends the program at once with
# status 0. tavrin-list on the same share ends on SIGINT with status 130 and on
# SIGTERM with 143, without waiting for the share.
# Skips (77) where FUSE cannot be mounted here (no /dev/fuse, no right to mount).
# Usage: hung_share.sh TAVRIN_UTILITY TAVRIN_LIST SLOW_FILE_SYSTEM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

app=$1
lister=$2
slowfs=$3

e2e_require_display_tools
e2e_require timeout

# Every step that waits on the share must end well before one request does.
latency_s=60
quick_s=3

source_tree="$E2E_TMP/source"
share="$E2E_TMP/share"
mkdir -p "$source_tree/inner/deeper" "$share"
: >"$source_tree/top.txt"
: >"$source_tree/inner/deeper/file.txt"

e2e_mount_slowfs "$slowfs" "$source_tree" "$share" --latency-us $((latency_s * 1000000)) --interruptible

# The command: a signal ends it while the walk waits on the share. (A background
# job of a script starts with SIGINT ignored; a terminal's command does not.)
for row in INT:130 TERM:143; do
    env --default-signal=INT "$lister" --recursive "$share" >"$E2E_TMP/command.out" 2>&1 &
    pid=$!
    sleep 0.5
    kill -"${row%%:*}" "$pid"
    e2e_wait_exit "$pid" "$quick_s"
    [[ $E2E_EXIT_STATUS != running ]] || kill -KILL "$pid"
    [[ $E2E_EXIT_STATUS == "${row#*:}" ]] ||
        e2e_fail "SIG${row%%:*} to tavrin-list on a share that does not answer: $E2E_EXIT_STATUS within ${quick_s}s, expected ${row#*:}"
    echo "ok: SIG${row%%:*} ends tavrin-list on the share with $E2E_EXIT_STATUS"
done

e2e_start_xvfb
e2e_start_app "$app"
win=$(e2e_wait_window '^Tavrin Utility 2$') || exit 1

# Esc while the folder is opened: the name is resolved through the share.
e2e_keys "$win" alt+d ctrl+a
xdotool type --delay 2 -- "$share/inner/deeper"
e2e_keys "$win" alt+l
sleep 0.5
xdotool key Escape
box=$(e2e_wait_window '^Listing Stopped$' "$quick_s") || exit 1
xdotool windowfocus --sync "$box"
xdotool key Return
e2e_wait_window_gone '^Listing Stopped$'
echo "ok: Esc while the share holds the folder's opening stops at once"

# Quit during a listing that waits on the share, with the first walk still held.
e2e_keys "$win" alt+d ctrl+a
xdotool type --delay 2 -- "$share"
e2e_keys "$win" alt+l
sleep 0.5
e2e_keys "$win" alt+q
e2e_wait_exit "$E2E_APP_PID" "$quick_s"
[[ $E2E_EXIT_STATUS == 0 ]] ||
    e2e_fail "Quit while the share does not answer: $E2E_EXIT_STATUS within ${quick_s}s, expected 0"
echo "PASS: a share that does not answer holds neither the window nor the command"
