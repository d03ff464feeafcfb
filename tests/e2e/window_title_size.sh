#!/usr/bin/env bash
# The real program on its own X server: the main window as X sees it (title,
# client size and position, icon, window class) and Quit ending the program with
# status 0.
# Usage: window_title_size.sh TAVRIN_UTILITY DESKTOP_FILE
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

app=$1
desktop_file=$2

e2e_require_display_tools
e2e_require xprop xwininfo
e2e_start_xvfb
e2e_start_app "$app"

title='^Tavrin Utility 2$'
win=$(e2e_wait_window "$title") || exit 1
count=$(e2e_count_windows "$title")
[[ $count -eq 1 ]] || e2e_fail "$count visible windows titled 'Tavrin Utility 2', expected 1"

# The title exactly, in both the old and the EWMH property; nothing appended.
# The value is what follows " = " on xprop's line.
property() {
    xprop -id "$win" -notype "$1" | sed -n 's/^[^ =]* = //p'
}
for name in WM_NAME _NET_WM_NAME; do
    value=$(property "$name")
    [[ $value == '"Tavrin Utility 2"' ]] || e2e_fail "$name is $value, expected \"Tavrin Utility 2\""
done

# Without a window manager there is no frame: the X window is the client area.
info=$(xwininfo -id "$win")
field() {
    sed -n "s/^ *$1: *//p" <<<"$info"
}
# 530 as designed, or a few pixels more where the four options need them at the font.
[[ $(field Width) -ge 530 && $(field Width) -le 539 && $(field Height) == 400 ]] ||
    e2e_fail "client size $(field Width)x$(field Height), expected 530x400 (up to 539 wide)"
[[ $(field 'Absolute upper-left X') == 50 && $(field 'Absolute upper-left Y') == 50 ]] ||
    e2e_fail "client at $(field 'Absolute upper-left X'),$(field 'Absolute upper-left Y'), expected 50,50"

# The application icon reaches the window as images a window manager can show: one
# of 16 and one of 32 pixels (the classic sizes), one of 48 or more, and each square
# and a drawing, not a blank (most of it opaque, in more than a few colours). The
# sizes besides those depend on the toolkit: every PNG's, or a few drawn from the SVG.
# Each image is its width, its height, then a 0xAARRGGBB number a pixel.
icons=$(xprop -id "$win" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | sed 's/^[^=]*= *//' |
    tr -s ', ' '\n' | awk '
        function report() { printf "%dx%d %d %d\n", w, h, opaque, count }
        state == "" { w = $1; state = "height"; next }
        state == "height" {
            h = $1; left = w * h; opaque = 0; count = 0; split("", colours)
            state = left > 0 ? "pixels" : ""
            if (left <= 0) report()
            next
        }
        {
            if (int($1 / 16777216) > 128) opaque++
            if (!($1 in colours)) { colours[$1] = 1; count++ }
            if (--left == 0) { report(); state = "" }
        }')
[[ -n $icons ]] || e2e_fail "the window has no icon (_NET_WM_ICON)"
echo "window icon images (size, opaque pixels, colours): $(paste -sd ' ' <<<"$icons")"
largest=0
while read -r size opaque colours; do
    width=${size%x*}
    [[ $size == "${width}x$width" ]] || e2e_fail "a window icon image of $size pixels is not square"
    ((opaque > width * width / 2 && colours > 4)) ||
        e2e_fail "the ${size} window icon is blank: $opaque pixels opaque, $colours colours"
    ((width > largest)) && largest=$width
done <<<"$icons"
for size in 16 32; do
    grep -q "^${size}x$size " <<<"$icons" || e2e_fail "no ${size}x$size image in the window icon"
done
((largest >= 48)) || e2e_fail "the window icon's largest image is ${largest}x$largest"

# Desktops match the running window to its desktop entry by the window class.
wm_class=$(property WM_CLASS)
startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_file")
[[ -n $startup_class ]] || e2e_fail "$desktop_file has no StartupWMClass"
[[ $wm_class == "\"$startup_class\", "* ]] ||
    e2e_fail "WM_CLASS is $wm_class; the desktop entry expects the instance \"$startup_class\""

# Quit: the program ends with status 0.
e2e_keys "$win" alt+q
e2e_expect_app_exit 0
echo "PASS: window title, size, position, icon and Quit"
