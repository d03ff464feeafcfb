#!/bin/sh
# The version and date of the newest debian/changelog entry, read here on their
# own (dpkg-parsechangelog where installed), are those of everything the build
# makes: the CMake project, the generated header, both programs' --version, the
# man pages' title lines and the newest AppStream release.
# Usage: check-version.sh SOURCE_DIR BUILD_DIR TAVRIN_LIST [TAVRIN_UTILITY]
set -u
source_dir=$1 build_dir=$2 list=$3 window=${4:-}
changelog=$source_dir/debian/changelog
status=0
check() {  # check WHAT GOT EXPECTED
    if [ "$2" = "$3" ]; then
        echo "ok    $1: $2"
    else
        echo "FAIL  $1: got '$2', expected '$3'"
        status=1
    fi
}

# Version without epoch and Debian revision; the date as YYYY-MM-DD in UTC.
debian_version=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$changelog")
trailer=$(sed -n 's/^ -- .*>  //p' "$changelog" | head -n 1)
if command -v dpkg-parsechangelog >/dev/null 2>&1; then
    check "dpkg-parsechangelog agrees on the version" \
        "$(dpkg-parsechangelog -l "$changelog" -S Version)" "$debian_version"
    trailer=$(dpkg-parsechangelog -l "$changelog" -S Date)
fi
version=$(printf '%s\n' "$debian_version" | sed -e 's/^[0-9]*://' -e 's/-[^-]*$//')
date=$(date -u -d "$trailer" +%Y-%m-%d) || { echo "FAIL: cannot read the date '$trailer'"; exit 1; }
[ -n "$version" ] || { echo "FAIL: no version in $changelog"; exit 1; }
echo "debian/changelog: $debian_version of $date"

check "CMake project version" \
    "$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build_dir/CMakeCache.txt")" "$version"
check "generated header" \
    "$(sed -n 's/.*kVersion\[\] = "\([^"]*\)".*/\1/p' "$build_dir/generated/tavrin/version.h")" "$version"
check "tavrin-list --version" "$("$list" --version 2>&1)" "tavrin-list $version"
if [ -n "$window" ]; then
    check "tavrin-utility --version" "$(QT_QPA_PLATFORM=offscreen "$window" --version 2>&1)" \
        "tavrin-utility $version"
fi
for page in "$build_dir"/resources/man/*.1; do
    check "man page $(basename "$page") title line" "$(head -n 1 "$page")" \
        "$(head -n 1 "$page" | sed 's/^\(.TH [^ ]* 1\) .*/\1/') \"$date\" \"Tavrin Utility $version\" \"User Commands\""
done
release=$(grep -m 1 '<release ' "$source_dir/resources/io.github.tavrin.TavrinUtility.metainfo.xml")
check "newest AppStream release" "$(echo "$release" | sed 's/.*version="\([^"]*\)".*/\1/')" "$version"
check "newest AppStream release date" "$(echo "$release" | sed 's/.*date="\([^"]*\)".*/\1/')" "$date"
[ $status -eq 0 ] && echo "PASS: one version, $version of $date, everywhere"
exit $status
