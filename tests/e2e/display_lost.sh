#!/usr/bin/env bash
# The real program on its own X server, which then goes away (a logout, a crashed
# or killed server): the toolkit ends the program, and the settings are in the file
# by then: the folder listed at start. (That the last changes are saved at that very
# moment is app.test_stops's to check: here a save a second after the listing may
# have come first.)
# Usage: display_lost.sh TAVRIN_UTILITY
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

app=$1

e2e_require_display_tools

folder="$E2E_TMP/listed at start"
mkdir -p "$folder"
: >"$folder/one.txt"
settings="$E2E_TMP/config/tavrin-utility/tavrin-utility.conf"

e2e_start_xvfb
e2e_start_app "$app" "$folder"
e2e_wait_window '^Tavrin Utility 2$' >/dev/null || exit 1
e2e_dismiss_box 'Listing Complete'

kill "$XVFB_PID"
e2e_wait_exit "$E2E_APP_PID" 10
[[ $E2E_EXIT_STATUS != running ]] || e2e_fail "the program did not end within 10s of the display"
grep -qF "1\\path=@ByteArray($folder)" "$settings" ||
    e2e_fail "the folder listed is not in $settings after the display went away"
echo "PASS: the settings are saved when the display goes away (status $E2E_EXIT_STATUS)"
