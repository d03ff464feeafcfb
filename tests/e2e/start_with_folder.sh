#!/usr/bin/env bash
# The real program on its own X server, started as a file manager starts it:
# `tavrin-utility FOLDER` lists FOLDER at once with the options at their start
# values. Then from the keyboard alone: Alt+D to the folder box, another folder,
# Enter lists it, Alt+C copies; the clipboard must hold what tavrin-list prints.
# Usage: start_with_folder.sh TAVRIN_UTILITY TAVRIN_LIST
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

app=$1
lister=$2

e2e_require_display_tools
e2e_require xclip cmp

first="$E2E_TMP/first folder"
second="$E2E_TMP/second"
mkdir -p "$first/sub" "$second"
printf 'one' >"$first/one.txt"
printf 'two' >"$first/sub/two.txt"
printf 'three' >"$second/three.txt"
: >"$second/four.txt"

compare_clipboard() {
    "$lister" "$2" | sed 's/$/\r/' >"$E2E_TMP/expected"
    e2e_expect_clipboard "$1" "$E2E_TMP/expected"
}

e2e_start_xvfb
e2e_start_app "$app" "$first"
win=$(e2e_wait_window '^Tavrin Utility 2$') || exit 1

# Listed at start, without a click.
e2e_dismiss_box 'Listing Complete'
xdotool windowfocus --sync "$win"
xdotool key alt+c
e2e_dismiss_box 'Copy Complete'
compare_clipboard "the folder from the command line is listed at start" "$first"

# The keyboard alone: Alt+D, select all, type, Enter; Alt+C.
xdotool windowfocus --sync "$win"
xdotool key alt+d ctrl+a
xdotool type --delay 5 -- "$second"
xdotool key Return
e2e_dismiss_box 'Listing Complete'
xdotool windowfocus --sync "$win"
xdotool key alt+c
e2e_dismiss_box 'Copy Complete'
compare_clipboard "Alt+D, a folder, Enter, Alt+C" "$second"

# Alt+Q ends the program with status 0, its choices kept in the config folder.
xdotool windowfocus --sync "$win"
xdotool key alt+q
e2e_expect_app_exit 0
settings="$E2E_TMP/config/tavrin-utility/tavrin-utility.conf"
[[ -f $settings ]] || e2e_fail "no settings in $settings"
grep -q '^folder=' "$settings" || e2e_fail "the folder is not kept in $settings"

# The next start shows the folder listed last.
rm -rf "$E2E_TMP/runtime"
e2e_start_app "$app"
win=$(e2e_wait_window '^Tavrin Utility 2$') || exit 1
xdotool windowfocus --sync "$win"
xdotool key alt+l
e2e_dismiss_box 'Listing Complete'
xdotool windowfocus --sync "$win"
xdotool key alt+c
e2e_dismiss_box 'Copy Complete'
compare_clipboard "the folder kept from the last run" "$second"
xdotool windowfocus --sync "$win"
xdotool key alt+q
e2e_expect_app_exit 0

# A folder whose name is not UTF-8 (Latin-1 "café"): the very folder is listed.
latin1="$E2E_TMP/caf"$'\xe9'
mkdir -p "$latin1/inside"
printf 'five' >"$latin1/five.txt"
rm -rf "$E2E_TMP/runtime"
e2e_start_app "$app" "$latin1"
win=$(e2e_wait_window '^Tavrin Utility 2$') || exit 1
e2e_dismiss_box 'Listing Complete'
xdotool windowfocus --sync "$win"
xdotool key alt+c
e2e_dismiss_box 'Copy Complete'
compare_clipboard "a folder named in Latin-1 on the command line" "$latin1"
xdotool windowfocus --sync "$win"
xdotool key alt+q
e2e_expect_app_exit 0

# A folder that does not exist: the window opens and says so, as List would.
rm -rf "$E2E_TMP/runtime"  # the first start's, made anew for this one
e2e_start_app "$app" "$E2E_TMP/missing"
e2e_wait_window '^Tavrin Utility 2$' >/dev/null || exit 1
e2e_dismiss_box 'Unknown Folder'
echo "PASS: a folder from the command line is listed at start; keyboard-only listing and copy"
