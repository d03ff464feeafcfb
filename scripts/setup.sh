#!/usr/bin/env bash
# Installs, on Debian 12, the packages one kind of work needs, and nothing that is
# already there. Safe to run again. Run as root or with sudo available.
#
#   scripts/setup.sh [GROUP...]            default group: build
#   scripts/setup.sh --packages NAME...    exactly these packages (for other scripts)
#
# Groups:
#   build    building and running the programs (scripts/start)
#   test     what the test suite needs on top of build (scripts/check)
#   package  making and checking the Debian packages (scripts/package: dpkg-buildpackage,
#            lintian, blhc, autopkgtest)
#   images   redrawing the icons from the SVG and taking the window's screenshot
# The fuzzing tools come with scripts/fuzz.sh --install, the benchmark tools with
# bench/setup.sh.
set -euo pipefail

group_packages() {
  case "$1" in
  build)
    # Compiler and build tools; Qt 6 Widgets (with the GL headers its CMake files
    # ask for) and its translation tools (Qt6LinguistTools, lupdate, lrelease) and
    # Qt's own translations; xcb for answering old X11 text requests from UTF-8;
    # GNU gettext's tools for tavrin-list's catalogues (xgettext, msgfmt, msgmerge);
    # po4a, which builds the German man pages from their catalogues;
    # Unicode's CaseFolding.txt (unicode-data), from which the case folding table
    # of --iname, the typed patterns and the find bar is made at build time.
    echo cmake ninja-build g++ pkgconf \
      qt6-base-dev libgl-dev libxcb1-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n \
      gettext po4a unicode-data ;;
  test)
    # GoogleTest; Xvfb and X tools for the end-to-end window tests; validators of
    # the desktop entry, the AppStream metadata and the man pages (groff, mandoc);
    # xdg-mime (xdg-utils) and gio (libglib2.0-bin) for the check that folders keep
    # their default opener;
    # the shells whose completions are tested; fonts of known metrics for the layout
    # tests; locale sources for the time-separator and German tests, and the C
    # library's German texts (strerror) for the latter; clang-format for the
    # formatting check; FUSE 3 for the end-to-end test on a share that does not
    # answer; clang-tidy, cppcheck and shellcheck for the static checks; poppler's
    # pdfinfo and pdftotext to read back the printed and exported pages; python3,
    # whose csv, json and html parsers read tavrin-list's formats back; and the
    # package tools, for the package tests.
    echo googletest libgtest-dev libgmock-dev python3 \
      xvfb xdotool xclip x11-utils xauth \
      desktop-file-utils appstream groff-base mandoc xdg-utils libglib2.0-bin \
      bash-completion zsh fish \
      fonts-dejavu-core fonts-cantarell \
      locales libc-l10n clang-format fuse3 libfuse3-dev \
      clang-tidy cppcheck shellcheck poppler-utils
    group_packages package ;;
  package)
    # dpkg-buildpackage, which insists on build-essential, and debhelper (the
    # packages' Build-Depends beyond these are the build group); lintian checks the
    # packages, blhc the build log for Debian's compiler flags; autopkgtest runs
    # debian/tests, whose window test needs xvfb (xvfb-run), xauth, xdotool, xclip
    # and x11-utils.
    echo build-essential dpkg-dev debhelper lintian blhc autopkgtest \
      xvfb xauth xdotool xclip x11-utils ;;
  images)
    # openbox: a window manager on the private X server, for pictures of the
    # window with its frame and title bar (its boxes' titles whole, the window on a
    # small screen).
    echo librsvg2-bin imagemagick xvfb xdotool openbox ;;
  *)
    echo "setup.sh: unknown group: $1 (build, test, package, images)" >&2
    return 2 ;;
  esac
}

packages=()
test_locales=false
if [[ ${1:-} == --packages ]]; then
  shift
  packages=("$@")
else
  [[ $# -gt 0 ]] || set -- build
  for group in "$@"; do
    list=$(group_packages "$group") || exit 2
    # A group may take in another, one line each: read every line's names.
    read -r -d '' -a names <<<"$list" || true
    packages+=("${names[@]}")
    [[ $group == test ]] && test_locales=true
  done
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Locales whose time separator is not ":" (Finnish ".") and one in a legacy
# multi-byte encoding (Korean EUC-KR), for the time-separator tests; German for
# the tests of tavrin-list's German catalogue.
if $test_locales; then
  if ! locale -a 2>/dev/null | grep -qi '^fi_FI\.utf-\?8$'; then
    $SUDO localedef -i fi_FI -f UTF-8 fi_FI.UTF-8 || echo "warning: could not generate fi_FI.UTF-8"
  fi
  # In a folder of its own, not the locale archive: every program run under a
  # locale other than C maps the whole archive, and the tests under an
  # address-space limit would have that much less room.
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO localedef --no-archive -i de_DE -f UTF-8 de_DE.UTF-8 ||
      echo "warning: could not generate de_DE.UTF-8"
  fi
  if ! locale -a 2>/dev/null | grep -qi '^ko_KR\.euc-\?kr$'; then
    $SUDO localedef -i ko_KR -f EUC-KR ko_KR.EUC-KR || echo "warning: could not generate ko_KR.EUC-KR"
  fi
fi
