#!/usr/bin/env bash
# The real program on its own X server with listings that take a while or take
# a lot of memory: Esc during a large listing stops it ("Listing Stopped"); a big
# listing copied to the clipboard is read by another program as UTF8_STRING and as
# the legacy STRING while the window may use little more than the listing takes
# (an address-space limit of what it holds plus twice the listing), and the window
# survives with the bytes exact; Quit during a large listing ends with status 0.
# Usage: long_listing.sh TAVRIN_UTILITY TAVRIN_LIST
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

app=$1
lister=$2

e2e_require_display_tools
e2e_require xclip cmp prlimit ldd

# A big listing from few entries: 30,000 files with long names in a deep folder of
# long names, so each line with its full path is about 3 KB (some 100 MB in all).
component=$(printf 'd%.0s' {1..240})
deep="$E2E_TMP/big"
for ((i = 0; i < 11; i++)); do deep="$deep/$component$i"; done
mkdir -p "$deep"
pad=$(printf 'x%.0s' {1..200})
(cd "$deep" && seq 1 30000 | sed "s/\$/-$pad.txt/" | xargs touch)
touch "$deep/caf$(printf '\xc3\xa9').txt"

# The limit below leaves room for two copies of the listing, not for the copies an
# AddressSanitizer build would keep unused after they are freed.
[[ $(e2e_sanitizer "$app") != asan ]] || e2e_asan_reuse_freed

e2e_start_xvfb
e2e_start_app "$app"
win=$(e2e_wait_window '^Tavrin Utility 2$') || exit 1

options=(--show both --recursive --full-path --size --date)

type_folder() {
    e2e_keys "$win" alt+d ctrl+a
    xdotool type --delay 2 -- "$1"
}

# Files and folders, every sub-folder, every column.
e2e_keys "$win" alt+s Down Down alt+f alt+p alt+z alt+m

# Esc during a large listing: the whole file system from / (through /proc, every
# process's root) takes seconds.
type_folder /
e2e_keys "$win" alt+l
sleep 0.3
xdotool key Escape
box=$(e2e_wait_window '^Listing (Stopped|Complete)$') || exit 1
[[ $(xdotool getwindowname "$box") == 'Listing Stopped' ]] ||
    e2e_fail "Esc during a large listing gave $(xdotool getwindowname "$box")"
e2e_dismiss_box 'Listing Stopped'
echo "ok: Esc stops a large listing"

# The big listing, copied; then read as UTF8_STRING and as STRING under the limit.
type_folder "$E2E_TMP/big"
e2e_keys "$win" alt+l
e2e_dismiss_box 'Listing Complete'
e2e_keys "$win" alt+c
e2e_dismiss_box 'Copy Complete'
"$lister" "${options[@]}" "$E2E_TMP/big" | sed 's/$/\r/' >"$E2E_TMP/expected"
bytes=$(stat -c %s "$E2E_TMP/expected")
held_kib=$(awk '/^VmSize:/ {print $2}' "/proc/$E2E_APP_PID/status")
limit=$((held_kib * 1024 + 2 * bytes))
prlimit --pid "$E2E_APP_PID" --as="$limit:"  # the soft limit: it can be lifted again
echo "listing $bytes bytes; address space limited to $((limit >> 20)) MiB (held $((held_kib >> 10)) MiB)"
for target in UTF8_STRING STRING; do
    timeout 120 xclip -o -selection clipboard -t "$target" >"$E2E_TMP/actual" ||
        e2e_fail "xclip -t $target failed"
    kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the window died while $target was read"
    cmp -s "$E2E_TMP/expected" "$E2E_TMP/actual" ||
        e2e_fail "$target: $(stat -c %s "$E2E_TMP/actual") bytes, not tavrin-list's $bytes with CR LF"
    echo "ok: $target gives the listing's bytes under the limit"
done
prlimit --pid "$E2E_APP_PID" --as=unlimited:

# Quit during a large listing ends the program with status 0.
type_folder /
e2e_keys "$win" alt+l
sleep 0.3
e2e_keys "$win" alt+q
e2e_expect_app_exit 0
echo "PASS: long listings stop, copy and quit as they should"
