#!/usr/bin/env bash
# Renders the main window, with a listing of the project's own lister/ folder
# (full path and size columns), on a private X server and saves it as a PNG
# cropped to the window. Builds nothing: give it a built program.
#
# Usage: scripts/screenshot.sh [TAVRIN_UTILITY [OUTPUT.png]]
#   TAVRIN_UTILITY  default: build/release/app/tavrin-utility
#   OUTPUT.png      default: docs/screenshot.png
# QT_SCALE_FACTOR from the environment is passed on (e.g. QT_SCALE_FACTOR=2).
# Needs Xvfb, xdotool and ImageMagick's import.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
app=${1:-$root/build/release/app/tavrin-utility}
output=${2:-$root/docs/screenshot.png}
scale=${QT_SCALE_FACTOR:-1}

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null 2>&1 || { echo "screenshot.sh: $tool is not installed" >&2; exit 1; }
done
[[ -x $app ]] || { echo "screenshot.sh: no program at $app (build it first)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-screenshot.XXXXXX")
pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

die() {
    echo "screenshot.sh: $*" >&2
    [[ -s $work/app.log ]] && cat "$work/app.log" >&2
    exit 1
}

# Our own X server on the first free display from :90.
start_xvfb() {
    local n i pid ready
    for ((n = 90; n < 190; n++)); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        ready=$work/ready.$n
        : >"$ready"
        Xvfb ":$n" -nolisten tcp -screen 0 2400x1800x24 -displayfd 3 3>"$ready" >/dev/null 2>&1 &
        pid=$!
        for ((i = 0; i < 200; i++)); do
            if [[ -s $ready ]]; then
                pids+=("$pid")
                export DISPLAY=":$n"
                return 0
            fi
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    die "could not start Xvfb"
}

wait_window() {
    timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

# Clicks at the designed client coordinates, scaled to device pixels.
click() {
    local x y
    x=$(awk -v v="$2" -v s="$scale" 'BEGIN { printf "%d", v * s + 0.5 }')
    y=$(awk -v v="$3" -v s="$scale" 'BEGIN { printf "%d", v * s + 0.5 }')
    xdotool mousemove --sync --window "$1" "$x" "$y" click 1
}

dismiss() {
    local box
    box=$(wait_window "^$1\$")
    [[ -n $box ]] || die "no \"$1\" box"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    for ((i = 0; i < 200; i++)); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.05
    done
    die "the \"$1\" box did not close"
}

start_xvfb
mkdir -m 700 "$work/runtime"
env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/runtime" "$app" >"$work/app.log" 2>&1 &
pids+=("$!")

win=$(wait_window '^Tavrin Utility 2$')
[[ -n $win ]] || die "the window did not appear"

xdotool windowfocus --sync "$win"
click "$win" 150 21
xdotool type --delay 5 -- "$root/lister"
click "$win" 26 97                 # "Show Full Path"; the focus goes with it
xdotool key Tab space              # "Show File Size"
click "$win" $((350 + 37)) $((10 + 12))
dismiss 'Listing Complete'

# Pointer off the buttons, so that the status bar shows its resting text, and
# a moment for the window to repaint after the box.
xdotool mousemove --sync 0 0
sleep 1

mkdir -p "$(dirname "$output")"
import -window "$win" "$output"
echo "$output"
