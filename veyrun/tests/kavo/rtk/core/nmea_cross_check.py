#!/usr/bin/python3
"""Cross-checks the receiver protocol against independent decoders.

python3-nmea2 parses the "$" NMEA sentences of the fixture; a checksum computed here with the
standard library checks every text (and every command text we write). Usage:
  nmea_cross_check.py DUMP_TOOL FIXTURE [--mutate]
--mutate changes one checksum digit of the first NMEA sentence marked valid; the check must
then fail.
"""
import json
import math
import os
import subprocess
import sys
import tempfile

import pynmea2

GGA_STATES = {0: "unavailable", 1: "single", 2: "pseudoRange", 3: "unavailable",
              4: "fixedSolution", 5: "floatSolution", 6: "inertialPositioning",
              7: "fixedPosition"}
HEX = "0123456789abcdefABCDEF"


def xor_checksum(text):
    """(given digits, computed digits) over the bytes after the lead up to the first *HH."""
    for i in range(1, len(text) - 2):
        if text[i] == "*" and text[i + 1] in HEX and text[i + 2] in HEX:
            value = 0
            for byte in text[1:i].encode("latin-1"):
                value ^= byte
            return text[i + 1:i + 3], "%02x" % value
    return None, None


def number(text):
    return None if text in (None, "") else float(text)


def close(a, b, tolerance=1e-9):
    if a is None or b is None:
        return a is None and b is None
    return math.isclose(a, b, rel_tol=0, abs_tol=tolerance)


class Checker:
    def __init__(self):
        self.problems = []
        self.nmea = 0
        self.stdlib = 0

    def expect(self, holds, what):
        if not holds:
            self.problems.append(what)

    def check_gga(self, text, ours, msg):
        lat = msg.latitude if msg.lat else None
        lon = msg.longitude if msg.lon else None
        self.expect(close(ours["latitude"], lat), f"{text}: latitude {ours['latitude']} vs {lat}")
        self.expect(close(ours["longitude"], lon), f"{text}: longitude {ours['longitude']} vs {lon}")
        self.expect(ours["quality"] == GGA_STATES.get(msg.gps_qual, "unavailable"),
                    f"{text}: quality {ours['quality']} vs {msg.gps_qual}")
        sats = int(msg.num_sats) if msg.num_sats else None
        self.expect(ours["sats"] == sats, f"{text}: satellites {ours['sats']} vs {sats}")
        t = msg.timestamp
        utc = "%02d:%02d:%02d.%02d" % (t.hour, t.minute, t.second, t.microsecond // 10000)
        self.expect(ours["utc"] == utc, f"{text}: time {ours['utc']} vs {utc}")
        self.expect(close(ours["altitude"], msg.altitude), f"{text}: altitude")

    def check_gsa(self, text, ours, msg):
        self.expect(ours["modeType"] == msg.mode, f"{text}: mode")
        self.expect(ours["modeValue"] == int(msg.mode_fix_type), f"{text}: fix type")
        prns = [getattr(msg, "sv_id%02d" % i) for i in range(1, 13)]
        self.expect(ours["prnIds"] == prns, f"{text}: PRNs {ours['prnIds']} vs {prns}")
        for key in ("pdop", "hdop", "vdop"):
            self.expect(close(ours[key], number(getattr(msg, key))), f"{text}: {key}")

    def check_gst(self, text, ours, msg):
        theirs = [msg.rms, msg.std_dev_major, msg.std_dev_minor,
                  msg.orientation, msg.std_dev_latitude, msg.std_dev_longitude,
                  msg.std_dev_altitude]
        for a, b in zip(ours["values"], theirs):
            self.expect(close(a, b), f"{text}: GST {ours['values']} vs {theirs}")

    def check_gsv(self, text, ours, msg):
        self.expect(ours["messageCount"] == int(msg.num_messages), f"{text}: message count")
        self.expect(ours["messageNumber"] == int(msg.msg_num), f"{text}: message number")
        self.expect(ours["satellitesInView"] == int(msg.num_sv_in_view), f"{text}: in view")
        theirs = []
        for i in range(1, 5):
            prn = getattr(msg, f"sv_prn_num_{i}", None)
            elevation = getattr(msg, f"elevation_deg_{i}", None)
            azimuth = getattr(msg, f"azimuth_{i}", None)
            snr = getattr(msg, f"snr_{i}", None)
            if prn is None or elevation in (None, "") or azimuth in (None, ""):
                continue
            theirs.append([prn, int(elevation), int(azimuth), int(snr) if snr else None])
        self.expect(ours["satellites"] == theirs, f"{text}: satellites {ours['satellites']} vs {theirs}")

    def check_text(self, mark, entry):
        text = entry["text"]
        self.stdlib += 1
        given, computed = xor_checksum(text)
        valid = given is not None and given.lower() == computed
        self.expect(valid == (mark == "+"), f"{text}: the fixture marks it {mark}, checksum says {valid}")
        self.expect(entry["accepted"] == valid, f"{text}: we {'accepted' if entry['accepted'] else 'dropped'} it")
        if not text.startswith("$") or text.startswith("$OV,"):
            return
        self.nmea += 1
        try:
            msg = pynmea2.parse(text, check=True)
        except pynmea2.ChecksumError:
            self.expect(not valid, f"{text}: python3-nmea2 finds a wrong checksum")
            return
        except pynmea2.ParseError as error:
            self.expect(False, f"{text}: python3-nmea2 cannot parse it: {error}")
            return
        self.expect(valid, f"{text}: python3-nmea2 accepts a checksum we drop")
        ours = entry.get("record")
        kind = {"GGA": self.check_gga, "GSA": self.check_gsa, "GST": self.check_gst,
                "GSV": self.check_gsv}.get(msg.sentence_type)
        if kind is None:
            return
        if ours is None or ours["type"] != msg.sentence_type:
            self.expect(False, f"{text}: we made no {msg.sentence_type} record")
            return
        kind(text, ours, msg)

    def check_written(self, text):
        self.stdlib += 1
        given, computed = xor_checksum(text)
        self.expect(given == computed and text.endswith("*" + computed),
                    f"{text}: written checksum {given}, computed {computed}")


def main():
    tool, fixture = sys.argv[1], sys.argv[2]
    marks = []
    with open(fixture, encoding="latin-1") as f:
        lines = f.read().split("\n")
    for line in lines:
        if len(line) >= 3 and not line.startswith("//"):
            marks.append(line[0])
    if "--mutate" in sys.argv[3:]:
        first = next(i for i, line in enumerate(lines) if line.startswith("+ $G"))
        digit = lines[first][-1]
        lines[first] = lines[first][:-1] + ("0" if digit != "0" else "1")
        handle, fixture = tempfile.mkstemp(suffix=".txt")
        with os.fdopen(handle, "w", encoding="latin-1") as f:
            f.write("\n".join(lines))
    try:
        out = subprocess.run([tool, fixture], check=True, capture_output=True, text=True).stdout
    finally:
        if "--mutate" in sys.argv[3:]:
            os.unlink(fixture)
    checker = Checker()
    entries = [json.loads(line) for line in out.splitlines() if line]
    texts = [e for e in entries if "text" in e]
    checker.expect(len(texts) == len(marks), f"{len(texts)} results for {len(marks)} texts")
    for mark, entry in zip(marks, texts):
        checker.check_text(mark, entry)
    for entry in entries:
        if "written" in entry:
            checker.check_written(entry["written"])
    print(f"python3-nmea2 checked {checker.nmea} sentences; the standard-library checksum "
          f"checked {checker.stdlib} texts; {len(checker.problems)} disagreements")
    for problem in checker.problems:
        print("DISAGREEMENT:", problem)
    return 1 if checker.problems else 0


if __name__ == "__main__":
    sys.exit(main())
