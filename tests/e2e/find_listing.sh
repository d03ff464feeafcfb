#!/usr/bin/env bash
# Find in the listing with the keyboard alone, on the real window: the folder from
# the command line is listed, Ctrl+F opens the find bar, the text is typed, Enter
# finds the match (going round to it), Ctrl+C puts the matched text on the
# clipboard; Esc closes the bar, Alt+Q quits.
# Usage: find_listing.sh TAVRIN_UTILITY
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

app=$1

e2e_require_display_tools
e2e_require xclip

tree="$E2E_TMP/tree"
mkdir -p "$tree"
: >"$tree/hay.txt"
: >"$tree/the-Needle.txt"
: >"$tree/straw.txt"

e2e_start_xvfb
e2e_start_app "$app" "$tree"
win=$(e2e_wait_window '^Tavrin Utility 2$') || exit 1
e2e_dismiss_box 'Listing Complete'

e2e_keys "$win" ctrl+f
xdotool type --delay 5 -- "needle"
xdotool key Return ctrl+c
wait_for 5 e2e_clipboard_is Needle ||
    e2e_fail "Ctrl+F, needle, Enter, Ctrl+C gave '$(e2e_clipboard)'"
echo "ok: Ctrl+F, a text, Enter and Ctrl+C copy the match"

xdotool key Escape
e2e_keys "$win" alt+q
e2e_expect_app_exit 0
echo "PASS: find in the listing by the keyboard"
