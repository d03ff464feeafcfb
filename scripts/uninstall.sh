#!/usr/bin/env bash
# Removes what `cmake --install` installed, as its manifest lists it, then every
# folder left empty by that, except those that are not ours: the standard folders
# (/, /etc, PREFIX, PREFIX/bin, PREFIX/share, ..., PREFIX/share/man), any folder a
# Debian package owns (dpkg -S), and zsh's own PREFIX/share/zsh/site-functions.
#   scripts/uninstall.sh [MANIFEST...]   default: build/release/install_manifest.txt
# The prefix is read from the manifest's build folder (CMAKE_INSTALL_PREFIX; PREFIX
# overrides it); set DESTDIR as for the install when one was used.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- build/release/install_manifest.txt
destdir=${DESTDIR:-}

# ours FOLDER (without DESTDIR): whether FOLDER may go once empty.
ours() {
  case "$1" in
    / | /etc | "$prefix" | "$prefix/share/man") return 1 ;;
  esac
  [ "$(dirname -- "$1")" != "$prefix" ] || return 1
  if command -v dpkg-query >/dev/null 2>&1; then
    dpkg-query -S "$1" >/dev/null 2>&1 && return 1
    # zsh-common makes these for the local administrator's functions.
    if [ "$1" = "$prefix/share/zsh" ] || [ "$1" = "$prefix/share/zsh/site-functions" ]; then
      dpkg-query -W -f='${Status}' zsh-common 2>/dev/null | grep -q "install ok installed" && return 1
    fi
  fi
  return 0
}

for manifest in "$@"; do
  [ -f "$manifest" ] || { echo "uninstall.sh: no manifest $manifest (install first)" >&2; exit 2; }
  prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$(dirname "$manifest")/CMakeCache.txt" 2>/dev/null || true)
  prefix=${PREFIX:-${prefix:-/usr/local}}
  folders=()
  while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] || continue
    rm -f -- "$destdir$file"
    folders+=("$(dirname -- "$file")")
  done <"$manifest"
  [ ${#folders[@]} -gt 0 ] || continue
  # Deepest first, so that a folder's emptied sub-folders are gone before it.
  mapfile -t folders < <(printf '%s\n' "${folders[@]}" | sort -u -r)
  for folder in "${folders[@]}"; do
    while [ -d "$destdir$folder" ] && [ -z "$(ls -A -- "$destdir$folder")" ] && ours "$folder"; do
      rmdir -- "$destdir$folder"
      folder=$(dirname -- "$folder")
    done
  done
done
