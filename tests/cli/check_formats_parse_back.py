#!/usr/bin/env python3
"""Each of tavrin-list's record formats read back by a real parser (Python's csv,
json and html.parser) and held against the TSV fields of the same listing, over
names with quotes, commas, CR, LF, TAB, a leading '=', and bytes that are not
UTF-8.

Usage: check_formats_parse_back.py TAVRIN_LIST
"""
import csv
import html.parser
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

program = sys.argv[1]
env = dict(os.environ, LC_ALL="C", TZ="Europe/Berlin")
failures = []
checked = 0


def expect(label, got, wanted):
    global checked
    checked += 1
    if got != wanted:
        failures.append(f"{label}:\n  wanted: {wanted!r}\n  got:    {got!r}")


def run(*args):
    done = subprocess.run([program, *args], env=env, capture_output=True)
    if done.returncode != 0:
        failures.append(f"tavrin-list {' '.join(map(str, args))} exited {done.returncode}: "
                        f"{done.stderr!r}")
    return done.stdout


def tsv_fields(line):
    """The raw bytes of each field of a TSV line (its octal escapes undone)."""
    return [re.sub(rb"\\([0-7]{3})", lambda m: bytes([int(m.group(1), 8)]), f)
            for f in line.split(b"\t")]


NAMES = [b'say "hi"', b"a,b", b"cr\rhere", b"lf\nhere", b"tab\there", b"=1+1", b"-rf",
         b"@sum", b"+x", b"bad\xff\xfeutf8", b"caf\xc3\xa9", b"half\xe2\x82", b"<b>&amp;'",
         b"archive.tar.gz", b"plain"]
# Not "accessed": reading a link's target is an access of the link, which each run
# of the listing makes anew.
COLUMNS = ("name,path,size,modified,created,extension,type,permissions,owner,group,target,"
           "items")

work = tempfile.mkdtemp()
try:
    root = os.path.join(work, "r,\"oo\"t").encode()
    os.mkdir(root)
    for i, name in enumerate(NAMES):
        with open(os.path.join(root, name), "wb") as f:
            f.write(b"x" * i)
    os.mkdir(os.path.join(root, b"sub\nfolder"))
    os.symlink(b"pl\tain", os.path.join(root, b"link"))  # broken: "?" where it is followed
    second = os.path.join(work, "second").encode()
    os.mkdir(second)
    open(os.path.join(second, b"only"), "wb").close()

    base = ["--show", "both", "--sort", f"--columns={COLUMNS}", "--time-style=full-iso"]
    tsv = [tsv_fields(line) for line in run(*base, root).split(b"\n")[:-1]]
    column_names = COLUMNS.split(",")
    expect("every entry has a TSV line", len(tsv), len(NAMES) + 2)

    # CSV: RFC 4180 as Python's csv module reads it; the header line, the BOM.
    raw = run(*base, "--format=csv", "--header", "--bom", root)
    expect("BOM first", raw[:3], b"\xef\xbb\xbf")
    expect("CRLF after each record", raw.count(b"\r\n") >= len(tsv) + 1, True)
    text = raw[3:].decode("utf-8", "surrogateescape")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    expect("CSV header", rows[0], column_names)
    expect("CSV records", len(rows) - 1, len(tsv))
    for row, fields in zip(rows[1:], tsv):
        got = [f.encode("utf-8", "surrogateescape") for f in row]
        expect(f"CSV record of {fields[0]!r}", got, fields)
    # --csv-safe: a "'" before text from the file system that starts a formula.
    safe = run(*base, "--format=csv", "--csv-safe", root).decode("utf-8", "surrogateescape")
    for row, fields in zip(csv.reader(io.StringIO(safe, newline="")), tsv):
        name = fields[0]
        wanted = (b"'" + name) if name[:1] in (b"=", b"+", b"-", b"@") else name
        expect(f"--csv-safe name {name!r}", row[0].encode("utf-8", "surrogateescape"), wanted)
        expect(f"--csv-safe keeps the size of {name!r}", row[2].encode(), fields[2])

    # JSON Lines: an object a line, names back by os.fsencode, numbers and nulls.
    lines = run(*base, "--format=json", "--header", root).split(b"\n")
    expect("JSON: a line per entry and nothing else", len(lines) - 1, len(tsv))
    for line, fields in zip(lines, tsv):
        record = json.loads(line)
        expect("JSON keys in the columns' order", list(record), column_names)
        name = fields[0][:-1] if record["type"] == "folder" else fields[0]
        expect(f"JSON name of {name!r}", os.fsencode(record["name"]), name)
        expect(f"JSON path of {name!r}", os.fsencode(record["path"]), fields[1])
        for key, field in zip(column_names[2:], fields[2:]):
            value = record[key]
            if field in (b"?", b"-"):
                expect(f"JSON {key} of {name!r} is null", value, None)
            elif key in ("size", "items"):
                expect(f"JSON {key} of {name!r} is a number", value, int(field))
            else:
                expect(f"JSON {key} of {name!r}", os.fsencode(value), field)

    # HTML: one document for two folders; a head row; each cell's text as shown.
    class Table(html.parser.HTMLParser):
        def __init__(self):
            super().__init__(convert_charrefs=True)
            self.rows, self.cell, self.tags, self.title = [], None, [], ""

        def handle_starttag(self, tag, attrs):
            self.tags.append(tag)
            if tag == "tr":
                self.rows.append([])
            elif tag in ("td", "th"):
                self.cell = ""
                if tag == "td" and ("class", "n") in attrs:
                    self.rows[-1].append(("n",))

        def handle_endtag(self, tag):
            if self.tags and self.tags[-1] == tag:
                self.tags.pop()
            if tag in ("td", "th"):
                self.rows[-1].append(self.cell)
                self.cell = None

        def handle_data(self, data):
            if self.cell is not None:
                self.cell += data
            elif self.tags and self.tags[-1] == "title":
                self.title += data

    document = run(*base, "--format=html", root, second)
    expect("one HTML document", document.count(b"<html"), 1)
    expect("no external resources", re.search(rb"(src|href)=", document), None)
    table = Table()
    table.feed(document.decode("utf-8"))
    expect("HTML title names the folders",
           table.title, f"{root.decode()}, {second.decode()}")
    head = table.rows[0]
    expect("HTML head row", head, column_names)

    def shown(field):
        """The field as the window shows it: U+FFFD for each byte not UTF-8, control
        pictures for control bytes."""
        text = field.decode("utf-8", "surrogateescape")
        return "".join("\ufffd" if 0xDC80 <= ord(c) <= 0xDCFF else
                       chr(0x2400 + ord(c)) if ord(c) < 0x20 else
                       "\u2421" if c == "\x7f" else c for c in text)

    body = table.rows[1:]
    expect("HTML rows", len(body), len(tsv) + 1)
    for row, fields in zip(body, tsv):
        cells = [c for c in row if c != ("n",)]
        expect(f"HTML row of {fields[0]!r}", cells, [shown(f) for f in fields])
        expect(f"HTML size of {fields[0]!r} right-aligned", row[2], ("n",))
        expect(f"HTML items of {fields[0]!r} right-aligned", row[-2], ("n",))
finally:
    shutil.rmtree(work)

for failure in failures:
    print("FAIL", failure)
print(f"{len(failures)} failures of {checked}" if failures else
      f"PASS: {checked} values, each format read back as TSV has it")
sys.exit(1 if failures else 0)
