#!/bin/sh
# Runs a checking tool (validator, linter) and fails when it fails or when it
# prints any warning or error, even if its exit status says all is well.
# Exits 77 (skipped) when the tool is not installed.
# Usage: check-tool-output.sh TOOL [ARGUMENT...]
set -u

tool=$1
if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
fi

output=$("$@" 2>&1)
status=$?
[ -n "$output" ] && printf '%s\n' "$output"

if [ "$status" -ne 0 ]; then
    echo "FAIL: $tool exited with status $status"
    exit 1
fi
# desktop-file-validate and groff write "...: warning: ...", appstreamcli "W: ...".
if printf '%s\n' "$output" | grep -Eq '(^|[[:space:]:])(warning|error):|^[EW]: '; then
    echo "FAIL: $tool reported problems"
    exit 1
fi
echo "PASS: $*"
