#!/usr/bin/env python3
"""Second implementation for the property-list tests.

  plist_peer.py write DIR   writes sample.xml and sample.bin (the sample value) into DIR
  plist_peer.py check FILE  exits 0 when FILE holds exactly the sample value (types included)
  plist_peer.py layout FILE writes the layout value as XML into FILE (no reals: plistlib writes
                            them by repr, the platform with 17 digits)
"""
import datetime
import math
import plistlib
import sys


def sample():
    return {
        "ascii": "plain text",
        "empty": "",
        "unicode": "Grüße, 日本語, emoji \U0001F600, combining e\u0301",
        "escapes": "a < b && c > d \"quoted\" 'single'",
        "whitespace": "  leading and trailing  \n\tnext line",
        "ints": [0, 1, -1, -42, 255, 65536, 2**31 - 1, -2**31, 2**32, 2**63 - 1, -2**63, 2**64 - 1],
        "reals": [0.0, 0.1, -2.5, 1.0, 1e300, -1e-300, 3.141592653589793, float("inf"), float("-inf")],
        "bools": [True, False],
        "dates": [
            datetime.datetime(2001, 1, 1, 0, 0, 0),
            datetime.datetime(1850, 7, 4, 12, 30, 15),
            datetime.datetime(1901, 12, 13, 20, 45, 51),
            datetime.datetime(2040, 2, 29, 23, 59, 59),
            datetime.datetime(2200, 1, 1, 0, 0, 1),
        ],
        "data": [b"", b"\x00", b"\x00\x01\x02\xff", bytes(range(256)) * 3],
        "nested": {"deeper": {"deepest": [[], {}, [1, [2, [3]]]]}, "Ключ": "значение"},
        "emptyArray": [],
        "emptyDict": {},
    }


def layout():
    return {
        "top": bytes(range(100)),
        "short": b"\x01\x02",
        "nested": {"a": {"b": {"c": [bytes(range(200)), {"d": [bytes(range(256)) * 2]}]}}},
        "ints": [1, -2, 2**63 - 1, -2**63],
        "when": datetime.datetime(1999, 12, 31, 23, 59, 59),
        "text": "a & <b> > c",
        "Ключ": True,
        "Zebra": False,
        "empty": {},
        "list": [],
    }


def same(a, b):
    if type(a) is not type(b):
        return False
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, float) and math.isnan(a):
        return math.isnan(b)
    return a == b


def main():
    if sys.argv[1] == "write":
        d = sys.argv[2]
        with open(d + "/sample.xml", "wb") as f:
            plistlib.dump(sample(), f, fmt=plistlib.FMT_XML)
        with open(d + "/sample.bin", "wb") as f:
            plistlib.dump(sample(), f, fmt=plistlib.FMT_BINARY)
        return 0
    if sys.argv[1] == "layout":
        with open(sys.argv[2], "wb") as f:
            plistlib.dump(layout(), f, fmt=plistlib.FMT_XML)
        return 0
    if sys.argv[1] == "check":
        with open(sys.argv[2], "rb") as f:
            got = plistlib.load(f)
        if same(got, sample()):
            return 0
        print("plistlib read a different value:", got, file=sys.stderr)
        return 1
    return 2


sys.exit(main())
