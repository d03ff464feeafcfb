#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, and nothing that is
# already there. Safe to run again. Run as root or with sudo available.
set -euo pipefail

packages=(
  # Build
  cmake ninja-build g++ pkgconf
  # The window (Qt 6 Widgets), its platform plugins and GL headers Qt's CMake files ask for
  qt6-base-dev libgl-dev
  # Command-line parsing of tavrin-list
  libcli11-dev
  # Tests: GoogleTest; Xvfb and X tools for the end-to-end window tests; validators
  # for the desktop entry and AppStream metadata; a second locale for the time separator
  googletest libgtest-dev libgmock-dev xvfb xdotool xclip x11-utils xauth
  desktop-file-utils appstream locales
  # Rendering the icons from the SVG (and checking them), and window screenshots
  librsvg2-bin imagemagick
  # Packaging (cpack -G DEB computes the dependencies with dpkg-shlibdeps)
  dpkg-dev file
  # Benchmarks: the tools we compare with, and bc for the ratios
  bfs findutils bc time
  # Fuzzing (libFuzzer ships with clang's runtime)
  clang libclang-rt-14-dev
)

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

# A locale whose time separator is not ":" for the tests.
if ! locale -a 2>/dev/null | grep -qi '^fi_FI.utf-\?8$'; then
  $SUDO localedef -i fi_FI -f UTF-8 fi_FI.UTF-8 || echo "warning: could not generate fi_FI.UTF-8"
fi
