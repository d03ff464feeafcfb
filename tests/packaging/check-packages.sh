#!/usr/bin/env bash
# Builds the Debian packages of this build with CPack and checks them.
#
#   check-packages.sh build    CPACK_CONFIG OUT_DIR
#   check-packages.sh contents OUT_DIR VERSION PACKAGE...
#   check-packages.sh lintian  OUT_DIR
#
# build:    makes the packages into OUT_DIR (emptied first).
# contents: each package holds exactly the files expected, depends on what it
#           should (tavrin-list on the C and C++ run-time libraries alone), has
#           its documentation and hardened programs, and installs and
#           uninstalls: with dpkg into a throwaway root when run as root, else
#           unpacked with dpkg-deb.
# lintian:  lintian reports no error and no warning (skips, exit 77, without lintian).
set -eEuo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
trap 'echo "FAIL: unexpected error at line $LINENO" >&2' ERR
skip() { echo "SKIP: $*"; exit 77; }

# The files each package must hold, exactly (directories left out).
expected_files() {
    local app_id=io.github.tavrin.TavrinUtility size
    case "$1" in
    tavrin-list)
        printf '%s\n' /usr/bin/tavrin-list /usr/share/man/man1/tavrin-list.1.gz \
            /usr/share/bash-completion/completions/tavrin-list \
            /usr/share/zsh/vendor-completions/_tavrin-list \
            /usr/share/fish/vendor_completions.d/tavrin-list.fish ;;
    tavrin-utility)
        printf '%s\n' /usr/bin/tavrin-utility /usr/share/man/man1/tavrin-utility.1.gz \
            "/usr/share/applications/$app_id.desktop" "/usr/share/metainfo/$app_id.metainfo.xml" \
            "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
            "/usr/share/file-manager/actions/$app_id.desktop" \
            "/usr/share/kio/servicemenus/$app_id.desktop" \
            /usr/share/tavrin-utility/translations/tavrin-utility_de.qm
        for size in 16 22 24 32 48 64 128 256; do
            echo "/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"
        done ;;
    *) fail "no file list for package $1" ;;
    esac
    printf "/usr/share/doc/$1/%s\n" README.md copyright changelog.gz
}

# The names in a dependency field, without versions, sorted.
dependency_names() {
    tr ',' '\n' | sed -e 's/(.*)//' -e 's/[[:space:]]//g' | { grep -v '^$' || true; } | sort
}

check_depends() {
    local package=$1 deb=$2 depends recommends
    depends=$(dpkg-deb -f "$deb" Depends | dependency_names | tr '\n' ' ')
    recommends=$(dpkg-deb -f "$deb" Recommends | dependency_names | tr '\n' ' ')
    echo "$package: Depends: $depends; Recommends: $recommends"
    case "$package" in
    tavrin-list)
        [[ $depends == "libc6 libgcc-s1 libstdc++6 " ]] ||
            fail "tavrin-list must need only libc6, libgcc-s1 and libstdc++6, not: $depends"
        [[ -z $recommends ]] || fail "tavrin-list recommends $recommends" ;;
    tavrin-utility)
        [[ " $depends" == *" libqt6widgets6 "* ]] || fail "tavrin-utility does not depend on Qt 6 Widgets"
        [[ " $depends" != *" tavrin-list "* ]] || fail "tavrin-utility pulls in tavrin-list"
        [[ $recommends == "qt6-wayland " ]] || fail "tavrin-utility must recommend qt6-wayland, not: $recommends" ;;
    esac
}

# Every installed file of the package, as listed in the archive.
archive_files() {
    dpkg-deb --fsys-tarfile "$1" | tar -t | sed -e 's|^\./|/|' | grep -v '/$' | sort
}

# Debian's hardening: a position-independent executable, relocations read-only
# after start-up (RELRO with BIND_NOW), the stack protector; and for tavrin-list,
# whose code has calls the compiler can check, fortified C library calls.
check_hardening() {
    local package=$1 binary=$2 name header segments dynamic symbols
    name=${binary##*/}
    # Whole outputs first: grep -q ending a pipe early would fail it under pipefail.
    header=$(readelf -hW "$binary")
    segments=$(readelf -lW "$binary")
    dynamic=$(readelf -dW "$binary")
    symbols=$(readelf --dyn-syms -W "$binary")
    grep -q 'Type:[[:space:]]*DYN' <<<"$header" || fail "$name is not a PIE"
    grep -q 'GNU_RELRO' <<<"$segments" || fail "$name has no RELRO"
    grep -Eq 'BIND_NOW|Flags:.* NOW' <<<"$dynamic" || fail "$name is not linked with BIND_NOW"
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$name is built without the stack protector"
    if [[ $package == tavrin-list ]]; then
        grep -Eq ' __[a-z_]+_chk(@|$)' <<<"$symbols" ||
            fail "$name calls no fortified function (_FORTIFY_SOURCE)"
    fi
    return 0
}

check_unpacked() {
    local package=$1 root=$2 version=$3 file changelog_version
    while read -r file; do
        [[ -f $root$file ]] || fail "$file of $package is not installed"
    done < <(expected_files "$package")
    for file in "$root"/usr/share/man/man1/*.gz "$root/usr/share/doc/$package/changelog.gz"; do
        gzip -t "$file" || fail "$file is not a whole gzip file"
    done
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
        "$root/usr/share/doc/$package/copyright" || fail "the copyright file is not in the DEP-5 format"
    changelog_version=$(zcat "$root/usr/share/doc/$package/changelog.gz" | sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p')
    [[ $changelog_version == "$version" ]] ||
        fail "the newest changelog entry is for $changelog_version, not $version"
    check_hardening "$package" "$root/usr/bin/$package"
    if [[ $package == tavrin-list ]]; then
        [[ $("$root/usr/bin/tavrin-list" --version) == "tavrin-list $version" ]] ||
            fail "the installed tavrin-list does not run"
    fi
}

mode=${1:-}
case "$mode" in
build)
    config=$2 out=$3
    command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
    rm -rf "$out"
    mkdir -p "$out"
    cpack=${CPACK_COMMAND:-cpack}
    "$cpack" --config "$config" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || {
        cat "$out/cpack.log"
        fail "cpack could not make the packages"
    }
    ls "$out"/*.deb
    ;;
contents)
    out=$2 version=$3
    shift 3
    [[ $# -gt 0 ]] || fail "no package named"
    command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
    shopt -s nullglob
    debs=("$out"/*.deb)
    [[ ${#debs[@]} -eq $# ]] || fail "expected $# packages in $out, found ${#debs[@]}: ${debs[*]}"
    work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-packages.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    for package in "$@"; do
        deb=$(ls "$out/${package}_${version}_"*.deb 2>/dev/null) || fail "no package $package $version"
        [[ $(dpkg-deb -f "$deb" Package) == "$package" ]] || fail "$deb is not $package"
        diff -u <(expected_files "$package" | sort) <(archive_files "$deb") ||
            fail "$package does not hold the expected files (- expected, + found)"
        check_depends "$package" "$deb"
        if [[ $(id -u) -eq 0 ]]; then
            # A throwaway root with an empty package database; the dependencies are
            # the host's, so they are not looked for there.
            root=$work/root-$package
            mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
            : >"$root/var/lib/dpkg/status"
            dpkg --root="$root" --log=/dev/null --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 ||
                { cat "$work/dpkg.log"; fail "dpkg could not install $package"; }
            check_unpacked "$package" "$root" "$version"
            dpkg --root="$root" --log=/dev/null -r "$package" >"$work/dpkg.log" 2>&1 ||
                { cat "$work/dpkg.log"; fail "dpkg could not remove $package"; }
            left=$(find "$root" -path "$root/var" -prune -o ! -type d -print)
            [[ -z $left ]] || fail "removing $package left: $left"
            echo "$package: installed into and removed from a throwaway root"
        else
            root=$work/unpacked-$package
            dpkg-deb -x "$deb" "$root"
            check_unpacked "$package" "$root" "$version"
            echo "$package: unpacked (not root: no dpkg install)"
        fi
    done
    echo "PASS: $*"
    ;;
lintian)
    out=$2
    command -v lintian >/dev/null || skip "lintian is not installed (scripts/check installs it)"
    shopt -s nullglob
    debs=("$out"/*.deb)
    [[ ${#debs[@]} -gt 0 ]] || fail "no package in $out"
    # Root is fine here: lintian only reads the packages.
    report=$(lintian --no-cfg --fail-on error,warning "${debs[@]}" 2>&1) || status=$?
    report=$(grep -v 'running with root privileges is not recommended' <<<"$report" || true)
    [[ -n $report ]] && printf '%s\n' "$report"
    [[ ${status:-0} -eq 0 ]] || fail "lintian exited with status $status"
    ! grep -q '^[EW]: ' <<<"$report" || fail "lintian reported errors or warnings"
    echo "PASS: lintian, no error or warning in ${debs[*]##*/}"
    ;;
*)
    fail "usage: check-packages.sh build|contents|lintian ..." ;;
esac
