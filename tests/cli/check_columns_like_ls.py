#!/usr/bin/env python3
"""tavrin-list's columns held against what GNU ls, readlink and date say of the
same entries: permissions, owner and group, link targets, sizes in bytes, in
ls -h's and ls --si's forms, and every time column in every time style.

Usage: check_columns_like_ls.py TAVRIN_LIST
"""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

program = sys.argv[1]
failures = []
env = dict(os.environ, LC_ALL="C", TZ="Asia/Kathmandu")  # +0545: minutes in the offset


def run(args, cwd=None):
    done = subprocess.run(args, env=env, cwd=cwd, capture_output=True)
    return done.returncode, done.stdout.decode("utf-8", "surrogateescape")


checked = 0


def expect(label, got, wanted):
    global checked
    checked += 1
    if got != wanted:
        failures.append(f"{label}:\n  wanted: {wanted!r}\n  got:    {got!r}")


def listing(folder, *options):
    """The lines of the folder's entries, by name: {name: [fields after it]}."""
    status, out = run([program, "--show", "both", *options, folder])
    if status != 0:
        failures.append(f"tavrin-list {' '.join(options)} exited {status}")
    rows = {}
    for line in out.splitlines():
        fields = line.split("\t")
        rows[fields[0].rstrip("/")] = fields[1:]
    return rows


def ls_fields(path, *options):
    status, out = run(["ls", "-ld", *options, path])
    return out.split()


# Sizes of the table the readable forms are checked with (sparse files: no room
# taken), up to the largest a file may have.
SIZES = [0, 1, 999, 1000, 1023, 1024, 1025, 1536, 9999, 10239, 10240, 10241, 99999,
         1048575, 1048576, 1572864, 5 * 10**9, 2**40, 2**50 + 1, 2**62, 2**63 - 1]

work = tempfile.mkdtemp()
try:
    tree = os.path.join(work, "t")
    os.mkdir(tree)
    sized = os.path.join(work, "sizes")
    os.mkdir(sized)
    big = []
    for size in SIZES:
        path = os.path.join(sized, f"s{size}")
        with open(path, "wb") as f:
            try:
                f.truncate(size)
            except OSError:
                continue  # larger than this file system takes
        big.append(size)

    def make(name, how):
        path = os.path.join(tree, name)
        how(path)
        return path

    def write(path, mode, data=b"hello"):
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, mode)

    make("plain.txt", lambda p: write(p, 0o644))
    make("setuid", lambda p: write(p, 0o4755))
    make("setgid-no-x", lambda p: write(p, 0o2644))
    make("archive.tar.gz", lambda p: write(p, 0o600, b"x" * 3000))
    make("sticky", lambda p: (os.mkdir(p), os.chmod(p, 0o1777)))
    make("folder.d", lambda p: (os.mkdir(p), os.chmod(p, 0o750)))
    make("to-plain", lambda p: os.symlink("plain.txt", p))
    make("to-folder", lambda p: os.symlink("folder.d", p))
    make("broken", lambda p: os.symlink("../nowhere/at all", p))
    make("fifo", lambda p: os.mkfifo(p, 0o640))
    devices = True
    try:
        make("null-device", lambda p: os.mknod(p, 0o620 | stat.S_IFCHR, os.makedev(1, 3)))
        make("block-device", lambda p: os.mknod(p, 0o660 | stat.S_IFBLK, os.makedev(7, 200)))
    except PermissionError:
        devices = False  # not root, or a container refusing mknod: the rows are left out
    if os.geteuid() == 0:
        # Ids without names: their numbers, as ls -l writes them.
        os.chown(os.path.join(tree, "setgid-no-x"), 4242, 4343)
    # Times with nanoseconds, before and after the epoch's first day and in summer.
    for i, name in enumerate(sorted(os.listdir(tree))):
        path = os.path.join(tree, name)
        if os.path.islink(path):
            continue
        os.utime(path, ns=(1336115253_123456789 + i * 86400 * 97, 1241234567_000000001 + i * 3600 * 7))

    names = sorted(os.listdir(tree))
    # ls -l's fields: permissions, links, owner, group, size (or major, minor), time...
    for follow, option, ls_option in ((True, "--hidden", "-L"), (False, "-P", None)):
        rows = listing(tree, option, "--columns=name,permissions,owner,group,type,target")
        for name in names:
            path = os.path.join(tree, name)
            if not follow or not name == "broken":
                fields = ls_fields(path, *([ls_option] if follow else []))
            else:
                fields = ls_fields(path)  # a broken link stays the link
            got = rows.get(name)
            if got is None:
                failures.append(f"no line for {name}")
                continue
            label = f"{name} ({'followed' if follow else '-P'})"
            expect(label + " permissions", got[0], fields[0].rstrip("+."))
            expect(label + " owner", got[1], fields[2])
            expect(label + " group", got[2], fields[3])
            is_link = os.path.islink(path)
            expect(label + " target", got[4], os.readlink(path) if is_link else "")
            kinds = {"-": "file", "d": "folder", "l": "link", "p": "fifo", "c": "device",
                     "b": "device", "s": "socket"}
            expect(label + " type", got[3], kinds[fields[0][0]])

    # Sizes: bytes, then as ls -h and ls --si write them.
    for option, ls_option in ((None, None), ("--human-readable", "-h"), ("--si", "--si")):
        rows = listing(sized, "--columns=name,size", *([option] if option else []))
        for size in big:
            name = f"s{size}"
            fields = ls_fields(os.path.join(sized, name), *([ls_option] if ls_option else []))
            expect(f"size of {size} ({option or 'bytes'})", rows.get(name, ["<none>"])[0],
                   fields[4])

    # Times: each column in each style, as ls (full-iso, long-iso) or date writes it.
    columns = (("modified", "--time-style=+", "%Y"), ("accessed", "--time=atime", "%X"),
               ("created", "--time=birth", "%W"))
    styles = ("full-iso", "long-iso", "iso8601", "+%A %d %B %Y %H.%M.%S %N %z", "default")
    for column, ls_time, stat_format in columns:
        for style in styles:
            rows = listing(tree, "-P", f"--columns=name,{column}", f"--time-style={style}")
            for name in names:
                path = os.path.join(tree, name)
                if style in ("full-iso", "long-iso"):
                    # (ls takes the last --time-style: the modified column's "+" is
                    # a stand-in for its --time, which ls 9.1 lacks for mtime.)
                    fields = ls_fields(path, ls_time, f"--time-style={style}")
                    # The date is the first field that reads as one (a device has two
                    # numbers where a size stands, a link "-> target" after it).
                    at = next(i for i, f in enumerate(fields) if re.fullmatch(r"\d{4}-\d\d-\d\d", f))
                    wanted = " ".join(fields[at:at + (3 if style == "full-iso" else 2)])
                else:
                    # date takes the seconds and nanoseconds stat reports (%.9Y).
                    _, seconds = run(["stat", "-c", stat_format.replace("%", "%.9"), path])
                    seconds = seconds.strip()
                    if seconds.startswith("0.") or seconds == "0":
                        wanted = "?"  # no birth time kept (stat says 0)
                    else:
                        date_format = {"iso8601": "--iso-8601=seconds",
                                       "default": "+%Y-%m-%d %H:%M"}.get(style, style)
                        _, wanted = run(["date", "-d", "@" + seconds, date_format])
                        wanted = wanted.rstrip("\n")
                expect(f"{name} {column} {style}", rows.get(name, ["<none>"])[0], wanted)
finally:
    shutil.rmtree(work)

for failure in failures:
    print("FAIL", failure)
print(f"{len(failures)} failures" if failures else
      f"PASS: {checked} values, each as ls, readlink and date write it{'' if devices else ' (no devices: mknod refused)'}")
sys.exit(1 if failures else 0)
