#!/usr/bin/env bash
# Stop while another folder is being opened, on a share that answers only after
# 15 s (the slow FUSE file system of the benchmarks): with folder A listed, folder
# B on the share is typed, Enter lists it and Esc a second later stops it. The box
# comes at once, and the lines of A are gone with it: Copy then has nothing to give
# ("Nothing to Copy") and the clipboard keeps what it held. Quit ends the program
# at once, the share still holding the walk.
# Skips (77) where FUSE cannot be mounted here (no /dev/fuse, no right to mount).
# Usage: stop_while_opening.sh TAVRIN_UTILITY SLOW_FILE_SYSTEM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

app=$1
slowfs=$2

e2e_require_display_tools
e2e_require xclip timeout

latency_s=15
quick_s=3

local_folder="$E2E_TMP/a"
source_tree="$E2E_TMP/source"
mkdir -p "$local_folder" "$source_tree/b" "$E2E_TMP/share"
for i in 1 2 3 4 5 6; do : >"$local_folder/a$i.txt"; done
: >"$source_tree/b/on-the-share.txt"
e2e_mount_slowfs "$slowfs" "$source_tree" "$E2E_TMP/share" \
    --latency-us $((latency_s * 1000000)) --interruptible

e2e_start_xvfb
e2e_start_app "$app"
win=$(e2e_wait_window '^Tavrin Utility 2$') || exit 1

# Folder A, listed (Enter in the folder box lists).
e2e_keys "$win" alt+d ctrl+a
xdotool type --delay 2 -- "$local_folder"
xdotool key Return
e2e_dismiss_box 'Listing Complete'
echo "ok: folder A listed"

# Folder B on the share: Enter, then Esc while "Opening…" shows.
e2e_keys "$win" alt+d ctrl+a
xdotool type --delay 2 -- "$E2E_SHARE/b"
xdotool key Return
sleep 1
e2e_keys "$win" Escape
box=$(e2e_wait_window '^Listing Stopped$' "$quick_s") || exit 1
xdotool windowfocus --sync "$box"
xdotool key Return
e2e_wait_window_gone '^Listing Stopped$'
echo "ok: Esc while the share holds the folder's opening stops at once"

# Copy: A's lines are no longer there to be copied.
marker="the clipboard before Copy"
printf '%s' "$marker" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
E2E_PIDS+=("$!")
wait_for 5 e2e_clipboard_is "$marker" || e2e_fail "could not put the marker on the clipboard"
e2e_keys "$win" alt+c
e2e_dismiss_box 'Nothing to Copy'
e2e_clipboard_is "$marker" || e2e_fail "Copy after Stop while opening changed the clipboard: $(e2e_clipboard)"
echo "ok: after Stop while opening, Copy has nothing to give"

e2e_keys "$win" alt+q
e2e_wait_exit "$E2E_APP_PID" "$quick_s"
[[ $E2E_EXIT_STATUS == 0 ]] ||
    e2e_fail "Quit while the share holds the walk: $E2E_EXIT_STATUS within ${quick_s}s, expected 0"
echo "PASS: Stop while a folder is opened leaves no other folder's lines"
