#!/usr/bin/env bash
# Ten programs paste a big listing at the same time: each gets exactly the
# listing's text, and the window's peak memory grows by about one copy of that
# text, however many ask; Copy itself makes no copy of the listing. Then ten paste
# it as HTML (text/html) at once: each gets the table, and the peak grows by
# about one copy of the table (the text's copy freed by then). Prints the figures.
# Usage: concurrent_pastes.sh TAVRIN_UTILITY TAVRIN_LIST [ENTRIES]
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

app=$1
lister=$2
entries=${3:-200000}
pastes=10

e2e_require_display_tools
e2e_require xclip cmp python3 ldd

# One folder of long-named empty files: about 29 MB of listing.
tree="$E2E_TMP/tree"
python3 - "$tree" "$entries" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
os.makedirs(root)
pad = "x" * 120
for i in range(count):
    os.close(os.open(os.path.join(root, f"{i:08d}-{pad}"), os.O_CREAT | os.O_WRONLY, 0o644))
PY
"$lister" "$tree" | sed 's/$/\r/' >"$E2E_TMP/expected"
text_bytes=$(stat -c %s "$E2E_TMP/expected")

# Under AddressSanitizer the peak holds the sanitizer's own memory too: a shadow
# byte for every eight the program touches, and freed blocks it keeps unused
# (its quarantine, turned off here).
shadow=0
if [[ $(e2e_sanitizer "$app") == asan ]]; then
    e2e_asan_reuse_freed
    shadow=$((text_bytes / 8))
fi

kib() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$E2E_APP_PID/status"; }

e2e_start_xvfb
e2e_start_app "$app" "$tree"
win=$(e2e_wait_window '^Tavrin Utility 2$') || exit 1
e2e_dismiss_box 'Listing Complete' || exit 1
listed=$(kib VmHWM)
xdotool windowfocus --sync "$win"
xdotool key alt+c
e2e_dismiss_box 'Copy Complete'

before=$(kib VmHWM)
# The snapshot shares the listing's lines: nothing is made before a paste asks.
copied=$(((before - listed) * 1024))
((copied <= text_bytes / 10)) ||
    e2e_fail "Copy alone grew the peak by $copied bytes (the text is $text_bytes)"
# One paste first, then ten at once.
timeout 60 xclip -o -selection clipboard -t UTF8_STRING >"$E2E_TMP/first" ||
    e2e_fail "the first paste failed"
cmp -s "$E2E_TMP/expected" "$E2E_TMP/first" || e2e_fail "the first paste differs from tavrin-list"
one=$(kib VmHWM)

pids=()
for ((i = 0; i < pastes; i++)); do
    timeout 120 xclip -o -selection clipboard -t UTF8_STRING >"$E2E_TMP/paste.$i" \
        2>"$E2E_TMP/paste.$i.err" &
    pids+=("$!")
done
for ((i = 0; i < pastes; i++)); do
    status=0
    wait "${pids[i]}" || status=$?
    ((status == 0)) || e2e_fail "paste $i failed (status $status): $(cat "$E2E_TMP/paste.$i.err")"
done
after=$(kib VmHWM)
for ((i = 0; i < pastes; i++)); do
    cmp -s "$E2E_TMP/expected" "$E2E_TMP/paste.$i" ||
        e2e_fail "paste $i differs from tavrin-list's listing"
done

grown=$(((after - before) * 1024))
echo "listing text: $text_bytes bytes; peak after Copy: $before KiB (+$((copied / 1024)) KiB for" \
    "Copy); after one paste: $one KiB; after $pastes more at once: $after KiB" \
    "(+$((grown / 1024)) KiB in all)"
# Allowed: one copy of the text, shared by every transfer, and a tenth of it for
# the transfers' own buffers.
limit=$((text_bytes + text_bytes / 10 + shadow))
((grown <= limit)) ||
    e2e_fail "$pastes pastes at once grew the peak by $grown bytes (allowed: $limit)"
echo "ok: $pastes concurrent pastes each got the listing; the peak grew by $grown bytes"

# The same as HTML, once the text's copy has gone (a second after its last paste).
"$lister" "$tree" | e2e_expected_html t >"$E2E_TMP/expected.html"
html_bytes=$(stat -c %s "$E2E_TMP/expected.html")
sleep 2.5
pids=()
for ((i = 0; i < pastes; i++)); do
    timeout 120 xclip -o -selection clipboard -t text/html >"$E2E_TMP/html.$i" \
        2>"$E2E_TMP/html.$i.err" &
    pids+=("$!")
done
for ((i = 0; i < pastes; i++)); do
    status=0
    wait "${pids[i]}" || status=$?
    ((status == 0)) || e2e_fail "HTML paste $i failed (status $status): $(cat "$E2E_TMP/html.$i.err")"
done
after_html=$(kib VmHWM)
for ((i = 0; i < pastes; i++)); do
    cmp -s "$E2E_TMP/expected.html" "$E2E_TMP/html.$i" || e2e_fail "HTML paste $i differs"
done
grown_html=$(((after_html - before) * 1024))
echo "HTML table: $html_bytes bytes; peak after $pastes HTML pastes at once: $after_html KiB" \
    "(+$((grown_html / 1024)) KiB since Copy)"
# Allowed: one copy of the table, and a tenth of it for the transfers' buffers.
limit_html=$((html_bytes + html_bytes / 10 + shadow * html_bytes / text_bytes))
((grown_html <= limit_html)) ||
    e2e_fail "$pastes HTML pastes grew the peak by $grown_html bytes (allowed: $limit_html)"
echo "PASS: text and HTML pastes each got the listing; the peak grew by at most one copy of either"
