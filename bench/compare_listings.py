#!/usr/bin/env python3
"""Compares what tavrin-list printed with what find/bfs printed, order aside.

    compare_listings.py TOOL_OUTPUT TAVRIN_OUTPUT

TOOL_OUTPUT holds NUL-ended records whose fields are separated by byte 0x01 (no
generated name holds one), so names with a TAB or a newline stay whole; each field
is escaped the way tavrin-list escapes control bytes before comparing.
TAVRIN_OUTPUT holds tavrin-list's lines. Prints the counts and the records found on
one side only (at most ten of each); exits 1 when they differ.
"""
import collections
import sys


def escape(field: bytes) -> bytes:
    out = bytearray()
    for c in field:
        if c < 0x20 or c == 0x7F:
            out += b"\\%03o" % c
        else:
            out.append(c)
    return bytes(out)


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        records = f.read().split(b"\0")[:-1]
    with open(sys.argv[2], "rb") as f:
        lines = f.read().split(b"\n")[:-1]
    tool = collections.Counter(b"\t".join(escape(x) for x in r.split(b"\x01")) for r in records)
    tavrin = collections.Counter(lines)
    only_tool = tool - tavrin
    only_tavrin = tavrin - tool
    print(f"records {sum(tool.values())}, lines {sum(tavrin.values())}, "
          f"only in the tool's {sum(only_tool.values())}, "
          f"only in tavrin-list's {sum(only_tavrin.values())}")
    for line in list(only_tool.elements())[:10]:
        print("  tool only:   ", line.decode("utf-8", "backslashreplace"))
    for line in list(only_tavrin.elements())[:10]:
        print("  tavrin only: ", line.decode("utf-8", "backslashreplace"))
    return 0 if not only_tool and not only_tavrin else 1


if __name__ == "__main__":
    sys.exit(main())
