"""Checks a project export archive independently of the code that wrote it.

Usage: check_project_archive.py EXPECT.json
EXPECT names the archive, its entries in order (each with the file it came from, or none for
the files the export generates), the column count and the point rows with their doubles.
Prints the entry names; exits non-zero with a reason on the first mismatch.
"""

import csv
import hashlib
import io
import json
import os
import stat
import subprocess
import sys
import time
import zipfile


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def check_listing(archive, entries):
    tested = subprocess.run(["unzip", "-t", archive], capture_output=True, text=True)
    if tested.returncode != 0:
        fail("unzip -t: " + tested.stdout + tested.stderr)
    listing = subprocess.run(["unzip", "-Z", archive], capture_output=True, text=True,
                             check=True).stdout.splitlines()
    rows = [line for line in listing if line[:1] in ("-", "d", "l")]
    if len(rows) != len(entries):
        fail("unzip -Z lists %d entries, expected %d" % (len(rows), len(entries)))
    for line, entry in zip(rows, entries):
        fields = line.split()
        if fields[5] != "defN":
            fail("%s is not deflated: %s" % (entry["name"], line))
        if entry["source"]:
            wanted = stat.filemode(os.stat(entry["source"]).st_mode)
            if fields[0] != wanted:
                fail("%s mode %s, file %s" % (entry["name"], fields[0], wanted))


def check_entries(archive, entries):
    with zipfile.ZipFile(archive) as z:
        infos = z.infolist()
        names = [info.filename for info in infos]
        if names != [entry["name"] for entry in entries]:
            fail("entries %r" % names)
        for info, entry in zip(infos, entries):
            if info.filename.startswith("/") or ".." in info.filename:
                fail("unsafe name " + info.filename)
            if info.compress_type != zipfile.ZIP_DEFLATED:
                fail(info.filename + " not ZIP_DEFLATED")
            mode = info.external_attr >> 16
            if not stat.S_ISREG(mode):
                fail("%s mode %o is not a regular file" % (info.filename, mode))
            if not entry["source"]:
                continue
            st = os.stat(entry["source"])
            if mode != st.st_mode:
                fail("%s mode %o, file %o" % (info.filename, mode, st.st_mode))
            stamped = time.mktime(info.date_time + (0, 0, -1))
            if abs(stamped - st.st_mtime) > 2:
                fail("%s time %r, file %r" % (info.filename, info.date_time,
                                              time.localtime(st.st_mtime)))
            with open(entry["source"], "rb") as f:
                source_md5 = hashlib.md5(f.read()).hexdigest()
            if hashlib.md5(z.read(info)).hexdigest() != source_md5:
                fail(info.filename + " differs from " + entry["source"])
            if entry["name"].startswith("coordinate/"):
                # Through stdin: md5sum marks names holding a backslash.
                with open(entry["source"], "rb") as f:
                    summed = subprocess.run(["md5sum"], stdin=f, capture_output=True,
                                            text=True, check=True).stdout.split()[0]
                if summed != source_md5:
                    fail("md5sum disagrees on " + entry["source"])
        return z.read("project_info.json"), z.read("coordinate.csv")


def check_info(data, expect):
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        fail("project_info.json is not UTF-8")
    pairs = json.loads(text, object_pairs_hook=lambda p: p)
    keys = [k for k, _ in pairs]
    if keys != ["id", "name", "workerName", "description", "createdDate"]:
        fail("key order %r" % keys)
    value = dict(pairs)
    if json.dumps(value, separators=(",", ":"), ensure_ascii=False).encode("utf-8") != data:
        fail("project_info.json is not the compact encoding: %r" % data)
    for key, wanted in expect["info"].items():
        if value[key] != wanted:
            fail("%s is %r, expected %r" % (key, value[key], wanted))


def check_table(data, expect):
    if data.startswith(b"\xef\xbb\xbf"):
        fail("coordinate.csv has a byte-order mark")
    if not data.endswith(b"\r\n"):
        fail("coordinate.csv does not end with CR LF")
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
    if rows[0] != expect["header"]:
        fail("header %r" % rows[0])
    wanted_rows = expect["rows"]
    if len(rows) - 1 != len(wanted_rows):
        fail("%d point rows, expected %d" % (len(rows) - 1, len(wanted_rows)))
    # Every record ends with CR LF: the raw text has as many as there are records, plus the
    # line breaks quoted inside fields.
    quoted_breaks = sum(field.count("\r\n") for row in rows for field in row)
    if data.count(b"\r\n") != len(rows) + quoted_breaks:
        fail("line ends are not CR LF throughout")
    for row, wanted in zip(rows[1:], wanted_rows):
        if len(row) != len(expect["header"]):
            fail("row %r has %d columns" % (row, len(row)))
        if row[:2] != wanted[:2]:
            fail("texts %r, expected %r" % (row[:2], wanted[:2]))
        for text, number in zip(row[2:], wanted[2:]):
            if number is None:
                if text != "":
                    fail("row %r: %r where the group is absent" % (row, text))
            elif float(text) != float(number):
                fail("row %r: %r reads back as %r, stored %r" % (row, text, float(text), number))


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        expect = json.load(f)
    check_listing(expect["archive"], expect["entries"])
    info, table = check_entries(expect["archive"], expect["entries"])
    check_info(info, expect)
    check_table(table, expect)
    for entry in expect["entries"]:
        print(entry["name"])


main()
