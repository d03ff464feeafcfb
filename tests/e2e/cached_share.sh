#!/usr/bin/env bash
# tavrin-list over a share that caches as NFS or SMB mounts do (the slow file
# system's caching mode: names and attributes kept by the kernel, folders read with
# READDIRPLUS, which hands out the attributes with the names) prints the very bytes
# it prints over the share's own folder, but for the start of each full path: with
# one thread and with sixteen. The tree holds what a walk must get right from such
# attributes: links to files and folders, a FIFO, a sparse file past 4 GiB, hidden
# entries, odd names, old and future dates, and a folder big enough to take several
# reads.
# Skips (77) where FUSE cannot be mounted here (no /dev/fuse, no right to mount).
# Usage: cached_share.sh TAVRIN_LIST SLOW_FILE_SYSTEM
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh"

lister=$1
slowfs=$2

e2e_require perl cmp

tree="$E2E_TMP/tree"
share="$E2E_TMP/share"
mkdir -p "$tree/docs/deep/deeper" "$tree/wide" "$tree/.hidden-folder" "$tree/empty" "$share"
printf 'hello' >"$tree/docs/hello.txt"
printf 'x%.0s' {1..5000} >"$tree/docs/deep/deeper/five-thousand.bin"
truncate -s 5G "$tree/sparse-5GiB.img"
: >"$tree/.hidden-file"
: >"$tree/.hidden-folder/inside"
mkfifo "$tree/fifo"
ln -s docs/hello.txt "$tree/link-to-file"
ln -s docs "$tree/link-to-folder"
ln -s no/such/target "$tree/dangling"
for name in 'with  spaces' $'tab\there' $'new\nline' 'ünïcödé 日本' $'bad\xff\xfe'; do
    printf '%s' "$name" >"$tree/docs/$name"
done
# Names near the limit, so the folder takes several reads of the kernel's buffer.
perl -e 'for my $i (1 .. 300) { open(my $f, ">", sprintf("%s/%04d-%s", $ARGV[0], $i, "n" x 200)) or die }' \
    "$tree/wide"
touch -d '1901-12-20 10:00:00' "$tree/docs/hello.txt"
touch -h -d '2399-01-02 03:04:05' "$tree/link-to-file"
touch -d '1999-12-31 23:59:59' "$tree/docs/deep"

e2e_mount_slowfs "$slowfs" "$tree" "$share" --cache --latency-us 100

# The share's paths given as the tree's: only the start of each full path differs.
as_tree() { SHARE="$share" TREE="$tree" perl -pe 's/\t\Q$ENV{SHARE}\E(?=[\/\t\n]|$)/\t$ENV{TREE}/g'; }

for threads in 1 16; do
    status=0
    "$lister" -r --full-path --size --date -j "$threads" "$tree" >"$E2E_TMP/direct.out" 2>&1 || status=$?
    [[ $status == 0 ]] || e2e_fail "-j $threads over the tree itself: exit $status: $(head -c 300 "$E2E_TMP/direct.out")"
    lines=$(wc -l <"$E2E_TMP/direct.out")
    ((lines > 300)) || e2e_fail "-j $threads over the tree itself printed only $lines lines"
    # Twice: the second walk finds names and attributes already in the kernel's cache.
    for walk in first second; do
        status=0
        "$lister" -r --full-path --size --date -j "$threads" "$share" >"$E2E_TMP/share.raw" 2>&1 || status=$?
        [[ $status == 0 ]] || e2e_fail "-j $threads, $walk walk of the share: exit $status: $(head -c 300 "$E2E_TMP/share.raw")"
        as_tree <"$E2E_TMP/share.raw" >"$E2E_TMP/share.out"
        cmp "$E2E_TMP/direct.out" "$E2E_TMP/share.out" ||
            e2e_fail "-j $threads, $walk walk: the share's listing differs: $(diff "$E2E_TMP/direct.out" "$E2E_TMP/share.out" | head -c 600)"
    done
    echo "ok: -j $threads lists the caching share as the tree itself ($lines lines)"
done
echo "PASS: a share that caches as real ones do gives the same listing"
