#!/usr/bin/python3
"""The expected point of a measurement over a receiver text fixture.

python3-nmea2 reads each sentence (a bad checksum is refused); the first N GGA sentences of a
fixed RTK solution (quality 4) with latitude, longitude and altitude count. The mean is the
plain sum in list order divided by N; an absent separation counts as 0.
Usage: point_mean.py FIXTURE N  ->  {"lat": .., "lon": .., "alt": .., "count": ..}
"""
import json
import sys

import pynmea2


def samples(path):
    with open(path, encoding="ascii") as fixture:
        for line in fixture:
            line = line.strip()
            if not line.startswith("$"):
                continue
            try:
                msg = pynmea2.parse(line, check=True)
            except pynmea2.ParseError:
                continue
            if not isinstance(msg, pynmea2.types.talker.GGA) or msg.gps_qual != 4:
                continue
            if not msg.lat or not msg.lon or not msg.altitude and msg.altitude != 0:
                continue
            separation = float(msg.geo_sep) if msg.geo_sep else 0.0
            yield msg.latitude, msg.longitude, float(msg.altitude) + separation


def main():
    path, wanted = sys.argv[1], int(sys.argv[2])
    taken = list(samples(path))[:wanted]
    n = len(taken)
    print(json.dumps({"lat": sum(s[0] for s in taken) / n, "lon": sum(s[1] for s in taken) / n,
                      "alt": sum(s[2] for s in taken) / n, "count": n}))


if __name__ == "__main__":
    main()
