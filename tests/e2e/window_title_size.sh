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

# The application icon reaches the window at the sizes of the classic icon group.
icons=$(xprop -id "$win" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' || true)
for size in 16 32 48; do
    grep -qx "Icon ($size x $size)" <<<"$icons" ||
        e2e_fail "no ${size}x${size} image in the window icon; it has: ${icons:-none}"
done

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
