# shellcheck shell=bash
# Helpers of the end-to-end tests, sourced by each test script: a private X
# server, the program under test, waiting for its windows, and clean-up on exit.
# Every wait has a deadline, so a test fails rather than hangs.

# shellcheck source-path=SCRIPTDIR source=../../scripts/lib/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xvfb.sh"

# The test's files, in a folder named after it in the folder it runs in (ctest's
# working folder, in the build tree): a run that ctest's time-out killed outright
# could not clean up, and its trees (a million files, some of them) are removed by
# the test's next run instead of filling the machine's temporary folder.
E2E_TMP="$PWD/$(basename "$0" .sh).files"
# A file system a killed run left mounted there (the share of hung_share.sh) is
# let go first, without waiting on it; the removal never enters another one.
e2e_remove_files() {
    local mount
    while read -r mount; do
        fusermount3 -u -z "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null
    done < <(awk -v below="$E2E_TMP/" 'index($5, below) == 1 { print $5 }' /proc/self/mountinfo)
    rm -rf --one-file-system "$E2E_TMP"
}
[[ ! -e $E2E_TMP ]] || e2e_remove_files
mkdir -m 700 "$E2E_TMP"
E2E_PIDS=()  # processes this test started, ended in reverse order on exit
E2E_APP_PID=""
E2E_APP_LOG="$E2E_TMP/app.log"

# The exit status comes as the argument where another clean-up ran first.
e2e_cleanup() {
    local status=${1:-$?} i
    set +e  # clean up everything, even after a step fails
    if [[ $status -ne 0 && $status -ne 77 ]]; then
        e2e_save_failure_screenshot
        if [[ -s $E2E_APP_LOG ]]; then
            echo "--- program output:"
            cat "$E2E_APP_LOG"
        fi
    fi
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${E2E_PIDS[i]}" 2>/dev/null
        wait "${E2E_PIDS[i]}" 2>/dev/null
    done
    e2e_remove_files
    exit "$status"
}
trap e2e_cleanup EXIT
# A signal ends the test through the clean-up too.
trap 'exit 143' TERM
trap 'exit 130' INT

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Skips the test (status 77) when the X server or the input tool is missing:
# those are the tools a machine without a display may lack by design.
e2e_require_display_tools() {
    local tool
    for tool in Xvfb xdotool; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
}

# Any other tool the test needs must be there.
e2e_require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || e2e_fail "$tool is not installed"
    done
}

# Prints the sanitizer PROGRAM is linked with ("asan" or "tsan"), or nothing.
e2e_sanitizer() {
    ldd "$1" | grep -Eo 'lib(asan|tsan)\.' | head -n 1 | sed 's/^lib//; s/\.$//' || true
}

# Under AddressSanitizer freed blocks are kept unused for a while (its quarantine),
# so a test that bounds the program's memory turns that off: freed memory is then
# reused as with the usual allocator. Call before e2e_start_app.
e2e_asan_reuse_freed() {
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0"
}

# Starts an X server of our own, on a display it picks, with a screen of
# E2E_SCREEN (default 1280x1024x24), and exports DISPLAY.
e2e_start_xvfb() {
    xvfb_start "$E2E_TMP" "${E2E_SCREEN:-1280x1024x24}" || e2e_fail "could not start Xvfb"
    E2E_PIDS+=("$XVFB_PID")
}

# Starts the program on our display, with output to the log.
e2e_start_app() {
    local runtime="$E2E_TMP/runtime"
    mkdir -m 700 "$runtime"
    env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$runtime" HOME="$E2E_TMP" \
        XDG_CONFIG_HOME="$E2E_TMP/config" \
        "$@" >"$E2E_APP_LOG" 2>&1 &
    E2E_APP_PID=$!
    E2E_PIDS+=("$E2E_APP_PID")
}

# Prints the id of the first visible window whose title matches the regular
# expression, waiting for it up to the deadline (seconds, default 30). Qt keeps
# hidden helper windows with the same titles, hence --onlyvisible.
e2e_wait_window() {
    local pattern=$1 deadline=${2:-30} ids
    ids=$(timeout "$deadline" xdotool search --sync --onlyvisible --name "$pattern") ||
        e2e_fail "no visible window titled /$pattern/ within ${deadline}s"
    head -n 1 <<<"$ids"
}

# The number of visible windows whose title matches.
e2e_count_windows() {
    local ids
    ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) || true
    grep -c . <<<"$ids" || true
}

# Waits until no visible window's title matches.
e2e_no_window() { [[ $(e2e_count_windows "$1") -eq 0 ]]; }
e2e_wait_window_gone() {
    wait_for 10 e2e_no_window "$1" || e2e_fail "window titled /$1/ still visible after 10s"
}

# Gives the window the keyboard (there is no window manager to do it) and presses
# the keys, e.g. e2e_keys "$win" alt+l: controls are reached by their mnemonics and
# shortcuts, which hold at any font, not by where they stand.
e2e_keys() {
    local win=$1
    shift
    xdotool windowfocus --sync "$win"
    xdotool key "$@"
}

# Clicks at client coordinates of a window.
e2e_click() {
    xdotool mousemove --sync --window "$1" "$2" "$3" click 1
}

# The clipboard's text, as a program pasting UTF-8 gets it.
e2e_clipboard() {
    timeout 10 xclip -o -selection clipboard -t UTF8_STRING
}
e2e_clipboard_is() { [[ $(e2e_clipboard 2>/dev/null) == "$1" ]]; }

# The HTML table Copy offers (text/html) for the lines on standard input (tavrin-
# list's, each ended by LF), made here by its rules: a row a line, a cell a field,
# &, <, > and " escaped, bytes that are not UTF-8 as U+FFFD; each field's kind by
# the letters of KINDS in column order: t text (marked as text for spreadsheets),
# n a number (aligned right), p plain; fields beyond them are text.
e2e_expected_html() {
    python3 -c '
import sys
kinds = sys.argv[1]
cell = {"t": b"<td class=t sdnum=\"1033;0;@\">", "n": b"<td align=right>", "p": b"<td>"}
out = [b"<html><head><meta charset=\"utf-8\"><style>td.t{mso-number-format:\"\\@\"}</style>"
       b"</head><body><table>\n"]
for line in sys.stdin.buffer.read().split(b"\n")[:-1]:
    line = line.decode("utf-8", "replace").encode("utf-8")
    row = [b"<tr>"]
    for i, field in enumerate(line.split(b"\t")):
        for a, b in ((b"&", b"&amp;"), (b"<", b"&lt;"), (b">", b"&gt;"), (b"\"", b"&quot;")):
            field = field.replace(a, b)
        row += [cell[kinds[i] if i < len(kinds) else "t"], field, b"</td>"]
    out += row + [b"</tr>\n"]
out.append(b"</table></body></html>\n")
sys.stdout.buffer.write(b"".join(out))
' "$1"
}

# Checks that the clipboard holds exactly the bytes of the file EXPECTED (not
# empty), showing the difference when not.
e2e_expect_clipboard() {
    local case_name=$1 expected=$2
    [[ -s $expected ]] || e2e_fail "$case_name: the fixture gave an empty listing"
    e2e_clipboard >"$E2E_TMP/clipboard" || e2e_fail "$case_name: could not read the clipboard"
    if ! cmp -s "$expected" "$E2E_TMP/clipboard"; then
        echo "--- the clipboard differs (expected, actual; cat -A):"
        diff -u <(cat -A "$expected") <(cat -A "$E2E_TMP/clipboard") || true
        e2e_fail "$case_name: the clipboard is not tavrin-list's output with CR LF"
    fi
    echo "ok: $case_name ($(grep -c . "$expected") lines)"
}

# Waits for the message box with exactly this caption and answers it with Return.
# Without a window manager nothing gives the box the keyboard focus, so we do.
e2e_dismiss_box() {
    local caption=$1 box
    box=$(e2e_wait_window "^${caption}\$") || exit 1
    xdotool windowfocus --sync "$box"
    xdotool key Return
    e2e_wait_window_gone "^${caption}\$"
}

# Waits up to SECONDS for the child PID to end; sets E2E_EXIT_STATUS to its exit
# status, or to "running". (Not in a command substitution: its shell has no
# children to wait for.)
E2E_EXIT_STATUS=""
e2e_ended() { ! kill -0 "$1" 2>/dev/null; }
e2e_wait_exit() {
    local pid=$1 seconds=$2
    if ! wait_for "$seconds" e2e_ended "$pid"; then
        E2E_EXIT_STATUS=running
        return 0
    fi
    E2E_EXIT_STATUS=0
    wait "$pid" || E2E_EXIT_STATUS=$?
}

# Waits for the program to end and checks its exit status.
e2e_expect_app_exit() {
    local expected=$1
    e2e_wait_exit "$E2E_APP_PID" 10
    [[ $E2E_EXIT_STATUS != running ]] || e2e_fail "the program did not end within 10s"
    [[ $E2E_EXIT_STATUS -eq $expected ]] ||
        e2e_fail "the program ended with status $E2E_EXIT_STATUS, expected $expected"
}

# On failure, a picture of the screen helps: it goes to the test's working folder.
e2e_save_failure_screenshot() {
    [[ -n ${DISPLAY:-} ]] && command -v import >/dev/null 2>&1 || return 0
    local file
    file="$PWD/$(basename "$0" .sh)-failure.png"
    import -window root "$file" 2>/dev/null && echo "screen at failure: $file"
}

# Mounts SOURCE at MOUNT_POINT through the slow file system (bench/slowfs), with
# the options given, and waits until the kernel lists the mount; skips the test
# (77) where FUSE cannot be mounted here. The file system is killed and its mount
# dropped on exit, before the usual clean-up, which could otherwise wait on it.
E2E_SHARE_PID=""
E2E_SHARE=""
e2e_mount_slowfs() {
    local slowfs=$1 source=$2
    E2E_SHARE=$3
    shift 3
    [[ -c /dev/fuse ]] || { echo "SKIP: no /dev/fuse"; exit 77; }
    e2e_require fusermount3
    "$slowfs" "$source" "$E2E_SHARE" "$@" -f >"$E2E_TMP/slowfs.log" 2>&1 &
    E2E_SHARE_PID=$!
    trap e2e_share_cleanup EXIT
    wait_for 5 e2e_share_mounted_or_ended || true
    e2e_share_mounted && return 0
    echo "SKIP: the slow file system could not be mounted here: $(head -c 300 "$E2E_TMP/slowfs.log")"
    exit 77
}

# Asked of the kernel's table, not of the mount point, which could wait on the share.
e2e_share_mounted() {
    awk -v at="$E2E_SHARE" '$5 == at { found = 1 } END { exit !found }' /proc/self/mountinfo
}
e2e_share_mounted_or_ended() { e2e_share_mounted || e2e_ended "$E2E_SHARE_PID"; }

# On exit: the share first, then the usual clean-up with the test's status (one
# trap for both: under set -e a failing step in a trap's list skips the rest, and a
# failed test's status would skip the usual clean-up).
e2e_share_cleanup() {
    local status=$?
    set +e
    [[ -z $E2E_SHARE_PID ]] || { kill -KILL "$E2E_SHARE_PID" && wait "$E2E_SHARE_PID"; } 2>/dev/null
    fusermount3 -u -z "$E2E_SHARE" 2>/dev/null || umount -l "$E2E_SHARE" 2>/dev/null
    e2e_cleanup "$status"
}
