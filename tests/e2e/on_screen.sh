#!/usr/bin/env bash
# The window opens wholly on its screen: at twice the scale on a screen less than
# 900 pixels high its designed place and size would reach below the screen, so it is moved
# up (and made smaller only if moving is not enough); where the design fits, it
# opens at the designed place and size.
# Usage: on_screen.sh TAVRIN_UTILITY [SCREENSHOT]
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

app=$1
screenshot=${2:-}

e2e_require_display_tools
e2e_require xwininfo

geometry_of() {
    local info
    info=$(xwininfo -id "$1")
    for key in 'Absolute upper-left X' 'Absolute upper-left Y' Width Height; do
        sed -n "s/^ *$key: *//p" <<<"$info"
    done | paste -sd ' '
}

# Screen (device pixels), scale, then the expected client rectangle or "fits".
check() {
    local screen=$1 scale=$2 expected=$3 win x y w h screen_w screen_h
    E2E_SCREEN="${screen}x24" e2e_start_xvfb
    rm -rf "$E2E_TMP/runtime"
    e2e_start_app env QT_SCALE_FACTOR="$scale" "$app"
    win=$(e2e_wait_window '^Tavrin Utility 2$') || exit 1
    sleep 0.5  # the second look, once the loop runs
    read -r x y w h <<<"$(geometry_of "$win")"
    screen_w=${screen%x*}
    screen_h=${screen#*x}
    echo "screen $screen at scale $scale: client at $x,$y, ${w}x$h"
    if [[ $expected == fits ]]; then
        ((x >= 0 && y >= 0 && x + w <= screen_w && y + h <= screen_h)) ||
            e2e_fail "the window reaches off the $screen screen at scale $scale"
    else
        # shellcheck disable=SC2053  # the expected rectangle may be a pattern
        [[ "$x $y $w $h" == $expected ]] ||
            e2e_fail "at scale $scale on $screen: $x $y $w $h, expected $expected"
    fi
    if [[ -n $screenshot ]]; then import -window root "$screenshot" 2>/dev/null || true; fi
    kill "$E2E_APP_PID"
    wait "$E2E_APP_PID" 2>/dev/null || true
}

# The design fits: the designed place and size, untouched (530 wide, or a few pixels
# more where the four options need them at the font).
check 1280x1024 1 "50 50 53[0-9] 400"
# Twice the scale: 50 + 400 logical rows reach past 860 / 2; past 600 / 2 even
# the size does not fit.
check 1280x860 2 fits
check 1280x600 2 fits
echo "PASS: the window opens on its screen"
