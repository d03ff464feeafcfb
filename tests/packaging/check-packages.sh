#!/usr/bin/env bash
# Builds the Debian packages from a copy of the tree with dpkg-buildpackage
# (scripts/package) and checks them.
#
#   check-packages.sh build        SOURCE_DIR OUT_DIR
#   check-packages.sh contents     OUT_DIR PACKAGE...
#   check-packages.sh lintian      OUT_DIR
#   check-packages.sh debian-tests SOURCE_DIR OUT_DIR
#   check-packages.sh reproducible SOURCE_DIR OUT_DIR
#
# build:        makes the source package and the binaries into OUT_DIR; skips
#               (exit 77) where dpkg-buildpackage, debhelper or a build dependency
#               is missing.
# contents:     each package holds exactly the files expected, depends on what it
#               should (tavrin-list on the C and C++ run-time libraries alone), has
#               its documentation, debug symbols and hardened programs, and
#               installs and uninstalls: with dpkg into a throwaway root when run
#               as root, else unpacked with dpkg-deb.
# lintian:      lintian --pedantic on the .changes (source and binaries) shows no
#               tag but those overridden in debian/, and blhc finds Debian's
#               compiler flags in every compile and link of the build log.
# debian-tests: the autopkgtest scripts (debian/tests) pass with the programs of
#               the packages unpacked, not installed.
# reproducible: tavrin-list alone (build profile pkg.tavrin-utility.nogui), built
#               from another copy in another folder whose files have other times,
#               with no SOURCE_DATE_EPOCH in the environment, is bit for bit the
#               package and debug symbols that build made.
set -eEuo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }
trap 'echo "FAIL: unexpected error at line $LINENO" >&2' ERR
skip() { echo "SKIP: $*"; exit 77; }
# built OUT_DIR: skips when the build test made no packages there (it skipped).
built() { compgen -G "$1/*.changes" >/dev/null || skip "no packages in $1 (packaging.build skipped)"; }

# The files each package must hold, exactly (directories left out).
expected_files() {
    local app_id=io.github.tavrin.TavrinUtility size
    case "$1" in
    tavrin-list)
        printf '%s\n' /usr/bin/tavrin-list /usr/share/man/man1/tavrin-list.1.gz \
            /usr/share/man/de/man1/tavrin-list.1.gz \
            /usr/share/bash-completion/completions/tavrin-list \
            /usr/share/zsh/vendor-completions/_tavrin-list \
            /usr/share/fish/vendor_completions.d/tavrin-list.fish \
            /usr/share/locale/de/LC_MESSAGES/tavrin-list.mo ;;
    tavrin-utility)
        printf '%s\n' /usr/bin/tavrin-utility /usr/share/man/man1/tavrin-utility.1.gz \
            /usr/share/man/de/man1/tavrin-utility.1.gz \
            "/usr/share/applications/$app_id.desktop" "/usr/share/metainfo/$app_id.metainfo.xml" \
            "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
            "/usr/share/file-manager/actions/$app_id.desktop" \
            "/usr/share/kio/servicemenus/$app_id.desktop" \
            "/usr/share/nemo/actions/$app_id.nemo_action" \
            /usr/share/tavrin-utility/translations/tavrin-utility_de.qm
        for size in 16 22 24 32 48 64 128 256; do
            echo "/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"
        done ;;
    *) fail "no file list for package $1" ;;
    esac
    printf "/usr/share/doc/$1/%s\n" README.md.gz copyright changelog.gz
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
        [[ $recommends == "qt6-translations-l10n qt6-wayland " ]] ||
            fail "tavrin-utility must recommend qt6-translations-l10n and qt6-wayland, not: $recommends" ;;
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
    for file in "$root"/usr/share/man/man1/*.gz "$root"/usr/share/man/*/man1/*.gz \
        "$root/usr/share/doc/$package/"*.gz; do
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

# A build of the packages into OUT from SOURCE with scripts/package, its log kept.
build_packages() {
    local source=$1 out=$2
    shift 2
    TAVRIN_PACKAGE_NO_SETUP=1 "$source/scripts/package" "$out" "$@" >"${out%/}.log" 2>&1 || {
        cat "${out%/}.log"
        fail "dpkg-buildpackage failed"
    }
}

version() { dpkg-parsechangelog -l "$1/debian/changelog" -S Version; }

mode=${1:-}
case "$mode" in
build)
    source=$2 out=$3
    for tool in dpkg-buildpackage dh; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh package)"
    done
    unmet=$(cd "$source" && dpkg-checkbuilddeps 2>&1) ||
        skip "build dependencies missing (scripts/setup.sh build package): $unmet"
    rm -rf "$out"
    build_packages "$source" "$out"
    ls "$out"
    ;;
contents)
    out=$2
    shift 2
    [[ $# -gt 0 ]] || fail "no package named"
    built "$out"
    command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
    version=$(sed -n 's/^Version: //p' "$out"/*.changes)
    work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-packages.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    for package in "$@"; do
        deb=$out/${package}_${version}_$(dpkg --print-architecture).deb
        [[ -f $deb ]] || fail "no package $package $version in $out"
        [[ $(dpkg-deb -f "$deb" Package) == "$package" ]] || fail "$deb is not $package"
        diff -u <(expected_files "$package" | sort) <(archive_files "$deb") ||
            fail "$package does not hold the expected files (- expected, + found)"
        check_depends "$package" "$deb"
        dbgsym=$out/$package-dbgsym_${version}_$(dpkg --print-architecture).deb
        [[ -f $dbgsym ]] || fail "no debug symbols package $package-dbgsym"
        archive_files "$dbgsym" | grep -q '^/usr/lib/debug/.build-id/.*\.debug$' ||
            fail "$package-dbgsym holds no debug symbols"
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
    command -v lintian >/dev/null || skip "lintian is not installed (scripts/setup.sh package)"
    built "$out"
    changes=$(ls "$out"/*.changes) || fail "no .changes in $out"
    # Root is fine here: lintian only reads the packages. Every tag down to the
    # pedantic ones counts; those debian/ overrides, with its reasons, do not show.
    status=0
    report=$(lintian --no-cfg --pedantic --display-info --display-experimental --tag-display-limit 0 \
        "$changes" 2>&1) || status=$?
    report=$(grep -v 'running with root privileges is not recommended' <<<"$report" || true)
    [[ -n $report ]] && printf '%s\n' "$report"
    [[ $status -eq 0 ]] || fail "lintian exited with status $status"
    ! grep -q '^[EWIPX]: ' <<<"$report" || fail "lintian reported tags"
    echo "ok: lintian --pedantic: no tag in ${changes##*/} and the packages it names"
    if command -v blhc >/dev/null; then
        blhc --all "$out/dpkg-buildpackage.log" || fail "blhc: Debian's build flags are missing (above)"
        echo "ok: blhc: Debian's build flags in every compile and link"
    else
        echo "blhc is not installed: the build log's flags are not checked"
    fi
    echo "PASS: lintian"
    ;;
debian-tests)
    source=$2 out=$3
    command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed"
    built "$out"
    work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-debian-tests.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    for deb in "$out"/tavrin-list_*.deb "$out"/tavrin-utility_*.deb; do
        dpkg-deb -x "$deb" "$work/root"
    done
    export PATH=$work/root/usr/bin:$PATH AUTOPKGTEST_TMP=$work
    "$source/debian/tests/list-folder" || fail "debian/tests/list-folder"
    if [[ -x $work/root/usr/bin/tavrin-utility ]]; then
        for tool in Xvfb xdotool xclip xwininfo; do
            command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup.sh package)"
        done
        # An X server of its own, on a display it chooses itself (-displayfd), in
        # place of the script's xvfb-run, whose pick of a display may race other tests.
        Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
        xvfb=$!
        trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
        for ((i = 0; i < 200; i++)); do
            [[ -s $work/display ]] && break
            kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
            sleep 0.05
        done
        [[ -s $work/display ]] || fail "Xvfb gave no display within 10 s"
        DISPLAY=:$(head -n 1 "$work/display") TAVRIN_UNDER_XVFB=1 "$source/debian/tests/window-shows" ||
            fail "debian/tests/window-shows"
    fi
    echo "PASS: debian/tests with the packages' programs"
    ;;
reproducible)
    source=$2 out=$3
    built "$out"
    version=$(version "$source")
    work=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-reproducible.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    # Another place, with a longer name, and other times on every file.
    copy=$work/a-second-checkout-elsewhere
    mkdir -p "$copy" "$work/tmp"
    tar -C "$source" --exclude=./.git --exclude=./build --exclude='./build-*' -cf - . | tar -C "$copy" -xf -
    find "$copy" -exec touch -h -d '2001-02-03 04:05:06' {} +
    env -u SOURCE_DATE_EPOCH TMPDIR="$work/tmp" TAVRIN_PACKAGE_NO_SETUP=1 \
        "$copy/scripts/package" "$work/debs" -b -Ppkg.tavrin-utility.nogui >"$work/build.log" 2>&1 ||
        { cat "$work/build.log"; fail "the second build failed"; }
    arch=$(dpkg --print-architecture)
    for name in tavrin-list tavrin-list-dbgsym; do
        file=${name}_${version}_$arch.deb
        [[ -f $work/debs/$file ]] || fail "the second build made no $file"
        if ! cmp "$out/$file" "$work/debs/$file"; then
            # What differs: the members' names, modes and times, then their bytes.
            members() { dpkg-deb --ctrl-tarfile "$1" | tar -tv --full-time
                        dpkg-deb --fsys-tarfile "$1" | tar -tv --full-time; }
            diff <(members "$out/$file") <(members "$work/debs/$file") | head -n 20 || true
            mkdir -p "$work/one" "$work/two"
            dpkg-deb -R "$out/$file" "$work/one" && dpkg-deb -R "$work/debs/$file" "$work/two"
            diff -r "$work/one" "$work/two" | head -n 20 || true
            fail "$file differs between the two builds"
        fi
        echo "ok: $file is the same bytes ($(sha256sum <"$out/$file" | cut -c1-16))"
    done
    echo "PASS: reproducible"
    ;;
*)
    fail "usage: check-packages.sh build|contents|lintian|debian-tests|reproducible ..." ;;
esac
