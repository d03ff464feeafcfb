#!/usr/bin/env bash
# The window lists a folder of a million files to the end, and a STRING paste of
# the copied listing gives its bytes, with its address space limited to what it
# held once up plus three times the listing's text.
# Usage: limited_listing.sh TAVRIN_UTILITY TAVRIN_LIST [ENTRIES]
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

app=$1
lister=$2
entries=${3:-1000000}

e2e_require_display_tools
e2e_require xclip cmp prlimit python3 ldd
# A sanitizer reserves terabytes of address space for its own bookkeeping.
if [[ -n $(e2e_sanitizer "$app") ]]; then
    echo "SKIP: a sanitizer build's address space says nothing of the program's"
    exit 77
fi

tree="$E2E_TMP/many"
python3 - "$tree" "$entries" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
os.makedirs(root)
for i in range(count):
    os.close(os.open(os.path.join(root, f"file-{i:07d}.txt"), os.O_CREAT | os.O_WRONLY, 0o644))
PY
"$lister" "$tree" | sed 's/$/\r/' >"$E2E_TMP/expected"
text_bytes=$(stat -c %s "$E2E_TMP/expected")

e2e_start_xvfb
e2e_start_app "$app"
win=$(e2e_wait_window '^Tavrin Utility 2$') || exit 1
sleep 1  # settled: fonts loaded, the first paint done
peak_kib=$(awk '/^VmPeak:/ { print $2 }' "/proc/$E2E_APP_PID/status")
limit=$((peak_kib * 1024 + 3 * text_bytes))
prlimit --pid "$E2E_APP_PID" --as="$limit:$limit"
echo "listing: $text_bytes bytes; address space limited to $((limit >> 20)) MiB" \
    "(peak once up: $((peak_kib >> 10)) MiB)"

e2e_keys "$win" alt+d ctrl+a
xdotool type --delay 2 -- "$tree"
e2e_keys "$win" alt+l
e2e_wait_window '^Listing Complete$' 300 >/dev/null || exit 1
e2e_dismiss_box 'Listing Complete'
e2e_keys "$win" alt+c
e2e_dismiss_box 'Copy Complete'
timeout 120 xclip -o -selection clipboard -t STRING >"$E2E_TMP/pasted" ||
    e2e_fail "the STRING paste failed"
kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the window died while the listing was pasted"
cmp -s "$E2E_TMP/expected" "$E2E_TMP/pasted" ||
    e2e_fail "the paste gave $(stat -c %s "$E2E_TMP/pasted") bytes, not tavrin-list's $text_bytes with CR LF"
echo "peak at the end: $(awk '/^VmPeak:/ { print $2 }' "/proc/$E2E_APP_PID/status") KiB"
echo "PASS: $entries entries listed, copied and pasted within the limit"
