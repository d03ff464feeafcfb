# shellcheck shell=bash
# Helpers of the end-to-end tests, sourced by each test script: a private X
# server, the program under test, waiting for its windows, and clean-up on exit.
# Every wait has a deadline, so a test fails rather than hangs.

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-e2e.XXXXXX")
E2E_PIDS=()  # processes this test started, ended in reverse order on exit
E2E_APP_PID=""
E2E_APP_LOG="$E2E_TMP/app.log"

e2e_cleanup() {
    local status=$? i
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
    rm -rf "$E2E_TMP"
    exit "$status"
}
trap e2e_cleanup EXIT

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

# Starts an X server of our own on the first free display from :90 and exports
# DISPLAY. A display counts as taken when its lock file or socket exists; if two
# tests still race for one, the loser's server exits and it tries the next.
e2e_start_xvfb() {
    local n i pid ready
    for ((n = 90; n < 190; n++)); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        ready="$E2E_TMP/xvfb-ready.$n"
        : >"$ready"
        # -displayfd: the server writes its display number there once it accepts clients.
        Xvfb ":$n" -nolisten tcp -screen 0 "${E2E_SCREEN:-1280x1024x24}" -displayfd 3 \
            3>"$ready" >"$E2E_TMP/xvfb.$n.log" 2>&1 &
        pid=$!
        for ((i = 0; i < 200; i++)); do
            if [[ -s $ready ]]; then
                E2E_PIDS+=("$pid")
                export DISPLAY=":$n"
                return 0
            fi
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        # Lost a race for this display to another test: its server has exited.
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    e2e_fail "could not start Xvfb on any display from :90 to :189"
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
e2e_wait_window_gone() {
    local pattern=$1 i
    for ((i = 0; i < 200; i++)); do
        [[ $(e2e_count_windows "$pattern") -eq 0 ]] && return 0
        sleep 0.05
    done
    e2e_fail "window titled /$pattern/ still visible after 10s"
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

# Waits for the message box with exactly this caption and answers it with Return.
# Without a window manager nothing gives the box the keyboard focus, so we do.
e2e_dismiss_box() {
    local caption=$1 box
    box=$(e2e_wait_window "^${caption}\$") || exit 1
    xdotool windowfocus --sync "$box"
    xdotool key Return
    e2e_wait_window_gone "^${caption}\$"
}

# Waits for the program to end and checks its exit status.
e2e_expect_app_exit() {
    local expected=$1 i status
    for ((i = 0; i < 200; i++)); do
        kill -0 "$E2E_APP_PID" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$E2E_APP_PID" 2>/dev/null && e2e_fail "the program did not end within 10s"
    status=0
    wait "$E2E_APP_PID" || status=$?
    [[ $status -eq $expected ]] || e2e_fail "the program ended with status $status, expected $expected"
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
    local slowfs=$1 source=$2 i
    E2E_SHARE=$3
    shift 3
    [[ -c /dev/fuse ]] || { echo "SKIP: no /dev/fuse"; exit 77; }
    e2e_require fusermount3
    "$slowfs" "$source" "$E2E_SHARE" "$@" -f >"$E2E_TMP/slowfs.log" 2>&1 &
    E2E_SHARE_PID=$!
    trap 'e2e_share_cleanup; e2e_cleanup' EXIT
    for ((i = 0; i < 100; i++)); do
        e2e_share_mounted && return 0
        kill -0 "$E2E_SHARE_PID" 2>/dev/null || break
        sleep 0.05
    done
    echo "SKIP: the slow file system could not be mounted here: $(head -c 300 "$E2E_TMP/slowfs.log")"
    exit 77
}

# Asked of the kernel's table, not of the mount point, which could wait on the share.
e2e_share_mounted() {
    awk -v at="$E2E_SHARE" '$5 == at { found = 1 } END { exit !found }' /proc/self/mountinfo
}

e2e_share_cleanup() {
    local status=$?
    [[ -z $E2E_SHARE_PID ]] || { kill -KILL "$E2E_SHARE_PID" && wait "$E2E_SHARE_PID"; } 2>/dev/null || true
    fusermount3 -u -z "$E2E_SHARE" 2>/dev/null || umount -l "$E2E_SHARE" 2>/dev/null || true
    return "$status"
}
