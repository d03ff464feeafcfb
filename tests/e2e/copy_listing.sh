#!/usr/bin/env bash
# The real program on its own X server, driven as a user would: type a folder,
# set the options, List, Copy; the X clipboard must then hold exactly what
# tavrin-list prints for the same folder and options, with every line ended by
# CR LF. Also: Copy with an empty output area leaves the clipboard alone, a
# second listing replaces the first, and an unknown folder leaves it in place.
# Usage: copy_listing.sh TAVRIN_UTILITY TAVRIN_LIST
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

app=$1
lister=$2

e2e_require_display_tools
e2e_require xclip cmp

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


clipboard() {
    timeout 10 xclip -o -selection clipboard -t UTF8_STRING
}

# What the clipboard must hold: tavrin-list's lines, each ended by CR LF.
expected_clipboard() {
    "$lister" "$@" "$tree" | sed 's/$/\r/'
    [[ ${PIPESTATUS[0]} -eq 0 ]] || e2e_fail "tavrin-list $* failed"
}

compare_clipboard() {
    local case_name=$1
    shift
    expected_clipboard "$@" >"$E2E_TMP/expected" || exit 1
    clipboard >"$E2E_TMP/actual" || e2e_fail "$case_name: could not read the clipboard"
    if ! cmp -s "$E2E_TMP/expected" "$E2E_TMP/actual"; then
        echo "--- clipboard differs from tavrin-list $* (expected, actual; cat -A):"
        diff -u <(cat -A "$E2E_TMP/expected") <(cat -A "$E2E_TMP/actual") || true
        e2e_fail "$case_name: clipboard is not tavrin-list's output with CR LF"
    fi
    [[ -s $E2E_TMP/expected ]] || e2e_fail "$case_name: the fixture gave an empty listing"
    echo "ok: $case_name ($(grep -c . "$E2E_TMP/expected") lines)"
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
for ((i = 0; i < 100; i++)); do
    [[ $(clipboard 2>/dev/null) == kept ]] && break
    sleep 0.05
done
[[ $(clipboard) == kept ]] || e2e_fail "could not put a text on the clipboard"
e2e_keys "$win" alt+c
e2e_dismiss_box 'Nothing to Copy'
[[ $(clipboard) == kept ]] || e2e_fail "Copy of an empty output area changed the clipboard"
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
