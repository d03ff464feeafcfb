# shellcheck shell=bash
# A private X server for the end-to-end tests (tests/e2e/lib.sh) and the
# screenshots (scripts/screenshot.sh), sourced by both. The server picks a display
# no other server holds (-displayfd without a number), so no range of display
# numbers is assumed free, and two servers started at once never race for one.

# wait_for SECONDS COMMAND...: runs COMMAND every twentieth of a second until it
# succeeds (status 0) or SECONDS have passed (status 1).
wait_for() {
    local seconds=$1 i
    shift
    for ((i = 0; i < seconds * 20; i++)); do
        "$@" && return 0
        sleep 0.05
    done
    "$@"
}

# Whether the server has said its display (file READY not empty) or has ended.
xvfb_answered() { [[ -s $1 ]] || ! kill -0 "$2" 2>/dev/null; }

# xvfb_start FOLDER SCREEN: starts Xvfb with one screen of SCREEN pixels
# (WIDTHxHEIGHTxDEPTH), its output in a log in FOLDER, and waits until it accepts
# clients; then exports DISPLAY and sets XVFB_PID. Returns 1, with the server's log
# on standard error, when the server ends or is not up within 10 s.
xvfb_start() {
    local folder=$1 screen=$2 ready log number
    ready=$(mktemp "$folder/xvfb-display.XXXXXX") || return 1
    log=$ready.log
    # The server writes its display number there once it accepts clients.
    Xvfb -displayfd 3 -nolisten tcp -screen 0 "$screen" 3>"$ready" >"$log" 2>&1 &
    XVFB_PID=$!
    wait_for 10 xvfb_answered "$ready" "$XVFB_PID"
    number=$(<"$ready")
    if [[ ! $number =~ ^[0-9]+$ ]]; then
        echo "Xvfb did not start:" >&2
        cat "$log" >&2
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        return 1
    fi
    export DISPLAY=":$number"
}
