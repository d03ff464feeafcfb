#!/usr/bin/env bash
# The real program on its own X server, driven as a user would: type a folder,
# set the options, List, Copy; the X clipboard must then hold exactly what
# tavrin-list prints for the same folder and options, with every line ended by
# CR LF, and offer the same listing as an HTML table (text/html). Also: Copy with
# an empty output area leaves the clipboard alone, a second listing replaces the
# first, and an unknown folder leaves it in place.
# Usage: copy_listing.sh TAVRIN_UTILITY TAVRIN_LIST
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

app=$1
lister=$2

e2e_require_display_tools
e2e_require xclip cmp python3

# A small tree: files and folders at two levels, names with a space, a TAB and
# non-ASCII letters, hidden entries, and a link back up (listed, not walked twice).
tree="$E2E_TMP/tree"
mkdir -p "$tree/Old/deep" "$tree/.hidden-folder"
head -c 1536 /dev/zero >"$tree/a.txt"
: >"$tree/b c.txt"
: >"$tree/tab	here.txt"
printf 'x' >"$tree/café.txt"
printf 'inner' >"$tree/Old/inner.dat"
: >"$tree/.hidden-file"
: >"$tree/.hidden-folder/secret"
ln -s .. "$tree/Old/up"
find "$tree" -exec touch -h -d '2012-05-04 09:07:30' {} +

e2e_start_xvfb
e2e_start_app "$app"
win=$(e2e_wait_window '^Tavrin Utility 2$') || exit 1


# What the clipboard must hold: tavrin-list's lines, each ended by CR LF.
compare_clipboard() {
    local case_name=$1
    shift
    "$lister" "$@" "$tree" | sed 's/$/\r/' >"$E2E_TMP/expected" || e2e_fail "tavrin-list $* failed"
    e2e_expect_clipboard "$case_name" "$E2E_TMP/expected"
}

list_and_copy() {
    e2e_keys "$win" alt+l
    e2e_dismiss_box 'Listing Complete'
    e2e_keys "$win" alt+c
    e2e_dismiss_box 'Copy Complete'
}

# Copy before any listing: the clipboard keeps what another program put there.
printf 'kept' | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
E2E_PIDS+=("$!")
wait_for 5 e2e_clipboard_is kept || e2e_fail "could not put a text on the clipboard"
e2e_keys "$win" alt+c
e2e_dismiss_box 'Nothing to Copy'
e2e_clipboard_is kept || e2e_fail "Copy of an empty output area changed the clipboard"
echo "ok: Copy of an empty output area leaves the clipboard alone"

# The folder, typed.
e2e_keys "$win" alt+d ctrl+a
xdotool type --delay 5 -- "$tree"

# Case 1, the options as they start: files of the folder itself, no columns.
list_and_copy
compare_clipboard "files, no columns"

# Case 2: files and folders (the third item, two arrow keys down in "Show:"), the
# whole tree (Alt+F), every column (Alt+P, Alt+Z, Alt+M).
e2e_keys "$win" alt+s Down Down alt+f alt+p alt+z alt+m
list_and_copy
compare_clipboard "files and folders, sub-folders, all columns" \
    --show both --recursive --full-path --size --date

# The same listing as an HTML table: names and paths as text, sizes right.
timeout 10 xclip -o -selection clipboard -t TARGETS | grep -qx 'text/html' ||
    e2e_fail "the clipboard offers no text/html"
"$lister" --show both --recursive --full-path --size --date "$tree" |
    e2e_expected_html ttnp >"$E2E_TMP/expected.html"
timeout 10 xclip -o -selection clipboard -t text/html >"$E2E_TMP/clipboard.html" ||
    e2e_fail "could not read text/html"
cmp -s "$E2E_TMP/expected.html" "$E2E_TMP/clipboard.html" ||
    e2e_fail "text/html: not the listing's table ($(diff "$E2E_TMP/expected.html" "$E2E_TMP/clipboard.html" | head -5))"
echo "ok: text/html holds the listing as a table"

# Case 3: a folder that does not exist is refused, and the listing stays as it was.
e2e_keys "$win" alt+d ctrl+a
xdotool type --delay 5 -- "$tree/missing"
e2e_keys "$win" alt+l
e2e_dismiss_box 'Unknown Folder'
e2e_keys "$win" alt+c
e2e_dismiss_box 'Copy Complete'
compare_clipboard "unknown folder keeps the listing" \
    --show both --recursive --full-path --size --date

# Quit ends the program with status 0.
e2e_keys "$win" alt+q
e2e_expect_app_exit 0
echo "PASS: the clipboard holds the listing with CR LF line ends"
