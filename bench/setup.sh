#!/bin/bash
# Installs the Debian packages the benchmarks compare with or need, only those that
# are missing: bfs and fdfind (the peers), libfuse3-dev and fuse3 (the slow-share
# file system in bench/slowfs), hyperfine (optional timing help), time.
set -euo pipefail

packages=(bfs fd-find libfuse3-dev fuse3 pkg-config time)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "bench/setup.sh: installing ${missing[*]}" >&2
if [[ $(id -u) -eq 0 ]]; then
    apt-get install -y --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null; then
    sudo apt-get install -y --no-install-recommends "${missing[@]}"
else
    echo "bench/setup.sh: run as root or install: ${missing[*]}" >&2
    exit 1
fi
