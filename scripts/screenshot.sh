#!/usr/bin/env bash
# Renders the main window on a private X server and saves it as a PNG cropped to
# the window (or to the box a scene ends with). The window is driven by its keys,
# so the scenes hold at any font. Builds nothing: give it a built program.
#
# Usage: scripts/screenshot.sh [TAVRIN_UTILITY [OUTPUT.png [SCENE]]]
#   TAVRIN_UTILITY  default: build/release/app/tavrin-utility
#   OUTPUT.png      default: docs/screenshot.png
#   SCENE           listing (default): the project's own lister/ folder, full path
#                     and size columns;
#                   columns: files and folders of lister/, every column, a wider window;
#                   find: the same, the find bar open on a match;
#                   running: the same two seconds into the listing (give a big
#                     folder, such as a tree made by bench_gen_tree);
#                   empty: the box of a listing that found no files;
#                   started: the folder given as the program's argument, listed
#                     with the first-start choices (keys of no language needed);
#                   save: the save dialog of the columns listing (Ctrl+S), its
#                     list of types open;
#                   recent: two folders listed, then the folder box's list of the
#                     folders listed last open (Down), with "Clear Recent Folders"
#                   report: files and folders, sub-folders too, sorted, with every
#                     column at 1280 pixels, found to a long name: the header, long
#                     names cut with "…", sizes aligned right (the Columns dialog
#                     ticks every column, Ctrl+Shift+C; TAVRIN_SCREENSHOT_FIND: the
#                     text to find, TAVRIN_SCREENSHOT_KEYS: keys pressed after);
#                   columns-dialog: the Columns dialog open, every column ticked
# QT_SCALE_FACTOR and QT_FONT_DPI from the environment are passed on (e.g.
# QT_FONT_DPI=149 for text the size of a 14 point font on a 96 dpi screen), and so
# are LANG and LC_ALL (LANG=de_DE.UTF-8 for the German window).
# TAVRIN_SCREENSHOT_FOLDER: the folder the listing scenes list (default: the
# project's lister/ folder; a copy of it at a short, neutral path reads better).
# The window starts from its first-start settings, whatever this user's are.
# Needs Xvfb, xdotool and ImageMagick's import.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/xvfb.sh
source "$root/scripts/lib/xvfb.sh"
app=${1:-$root/build/release/app/tavrin-utility}
output=${2:-$root/docs/screenshot.png}
scene=${3:-listing}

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

no_window() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

wait_window() {
    timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

# Keys to the window, which is given the keyboard first (there is no window manager).
keys() {
    xdotool windowfocus --sync "$win"
    xdotool key "$@"
}

dismiss() {
    local box
    box=$(wait_window "^$1\$")
    [[ -n $box ]] || die "no \"$1\" box"
    xdotool windowfocus --sync "$box"
    xdotool key Return
    wait_for 10 no_window "^$1\$" || die "the \"$1\" box did not close"
}

folder=${TAVRIN_SCREENSHOT_FOLDER:-$root/lister}
# The title of the box at the end of a listing, in English or German.
complete='(Listing Complete|Auflistung abgeschlossen)'
# The folder as the program's argument (the window lists it as it opens, with the
# first-start choices), else typed in.
arguments=()
[[ $scene == started ]] && arguments=("$folder")

xvfb_start "$work" 2400x1800x24 || die "could not start Xvfb"
pids+=("$XVFB_PID")
mkdir -m 700 "$work/runtime"
mkdir -m 700 "$work/config"
env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
    "$app" "${arguments[@]}" >"$work/app.log" 2>&1 &
pids+=("$!")

win=$(wait_window '^Tavrin Utility 2$')
[[ -n $win ]] || die "the window did not appear"

case $scene in
    started | recent | filterdialog) options=() ;;
    listing) options=(alt+p alt+z) ;;                              # full path, size
    columns | find | filter | save) options=(alt+s Down Down alt+p alt+z alt+m) ;; # both kinds, every column
    report) options=(alt+s Down Down alt+f alt+n) ;;  # both kinds, sub-folders, by name
    columns-dialog) options=(alt+s Down Down) ;;
    running) options=(alt+s Down Down alt+f alt+p alt+z alt+m) ;; # and the sub-folders
    empty)
        # Only a sub-folder, and "Show:" at Files: nothing to list.
        folder="$work/Holiday photos"
        mkdir -p "$folder/2024"
        options=()
        ;;
    *) die "unknown scene $scene" ;;
esac
if [[ $scene == columns || $scene == find || $scene == filter || $scene == running ||
    $scene == save ]]; then
    xdotool windowsize --sync "$win" 980 520
fi
if [[ $scene == report || $scene == columns-dialog ]]; then
    [[ $scene == report ]] && xdotool windowsize --sync "$win" 1280 720
    # Every column ticked in the Columns dialog: Space on each item, then OK; the
    # dialog scene is taken before OK.
    keys ctrl+shift+c
    dialog=$(wait_window '^(Columns|Spalten)$')
    [[ -n $dialog ]] || die "no Columns dialog"
    xdotool windowfocus --sync "$dialog"
    xdotool key Home
    for _ in $(seq 12); do xdotool key space Down; done
    xdotool key Home
    if [[ $scene == columns-dialog ]]; then
        sleep 1
        import -window "$dialog" "$output"
        echo "$output"
        exit 0
    fi
    xdotool key Return
    wait_for 10 no_window '^(Columns|Spalten)$' || die "the Columns dialog did not close"
fi
if [[ $scene != started ]]; then
    keys alt+d ctrl+a
    xdotool type --delay 5 -- "$folder"
    [[ ${#options[@]} -eq 0 ]] || keys "${options[@]}"
    keys alt+l
fi

mkdir -p "$(dirname "$output")"
if [[ $scene == running ]]; then
    # While it lists: the status bar counts, Stop is the default button.
    xdotool mousemove --sync 0 0
    sleep 2
    import -window "$win" "$output"
    echo "$output"
    exit 0
fi
if [[ $scene == empty ]]; then
    box=$(wait_window "^$complete\$")
    [[ -n $box ]] || die "no \"Listing Complete\" box"
    sleep 1
    import -window "$box" "$output"
    echo "$output"
    exit 0
fi
dismiss "$complete"
if [[ $scene == recent ]]; then
    keys alt+d ctrl+a
    xdotool type --delay 5 -- "$root/window"
    keys alt+l
    dismiss "$complete"
    keys alt+d Down
    xdotool mousemove --sync 0 0
    sleep 1
    # The list is a window of its own, over the main window: the screen there.
    eval "$(xdotool getwindowgeometry --shell "$win")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$output"
    echo "$output"
    exit 0
fi
if [[ $scene == find || $scene == filter ]]; then
    keys ctrl+f
    xdotool type --delay 5 -- "walk"
    xdotool key Return
fi
[[ $scene == filter ]] && xdotool key alt+w

if [[ $scene == filterdialog ]]; then
    keys ctrl+shift+f
    dialog=$(wait_window '^Filter$')
    [[ -n $dialog ]] || die "no Filter dialog"
    xdotool windowfocus --sync "$dialog"
    # Every choice away from the first start's, each by its letter (the German
    # dialog has letters of its own: the English ones are used only in English).
    if [[ ${LANG:-} != de* && ${LC_ALL:-} != de* ]]; then
        xdotool key alt+u alt+d Up alt+l
        xdotool type --delay 5 -- ".git; *.tmp"
        xdotool key alt+o alt+k alt+x
        xdotool type --delay 5 -- "jpg; png"
        xdotool key alt+a
        xdotool type --delay 5 -- "10k"
        xdotool key alt+w
        xdotool type --delay 5 -- "30d"
    fi
    sleep 1
    import -window "$dialog" "$output"
    echo "$output"
    exit 0
fi

if [[ $scene == report ]]; then
    # To a long name (the find bar closed after): the longest of a Debian system's
    # /usr/share where it has one, else the first match of a common word.
    keys ctrl+f
    xdotool type --delay 5 -- "${TAVRIN_SCREENSHOT_FIND:-interconnects_application-awareness}"
    xdotool key Return Escape
    # More keys to the window after (F6 End: the listing scrolled right).
    [[ -z ${TAVRIN_SCREENSHOT_KEYS:-} ]] || eval "keys $TAVRIN_SCREENSHOT_KEYS"
fi

if [[ $scene == save ]]; then
    keys ctrl+s
    dialog=$(wait_window '^(Save Listing As|Auflistung speichern unter)$')
    [[ -n $dialog ]] || die "no save dialog"
    xdotool windowfocus --sync "$dialog"
    # The type list open (Alt+T, then Alt+Down), the whole screen taken and cut to
    # the dialog with room below for the list.
    xdotool key alt+t alt+Down
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 160))+$((X - 20))+$((Y - 20))" +repage \
        "$output"
    echo "$output"
    exit 0
fi

# Pointer off the buttons, so that the status bar shows how the listing ended, and
# a moment for the window to repaint after the box.
xdotool mousemove --sync 0 0
sleep "${TAVRIN_SCREENSHOT_WAIT:-1}"

import -window "$win" "$output"
echo "$output"
