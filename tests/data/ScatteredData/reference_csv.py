#!/usr/bin/python3
"""Reference of the CSV scattered-data reader: Python's csv module splits
the lines (backslash escape, double-quote quote) and each referenced field
converts as formatted stream input does, taking the longest leading number,
which must end at the field's end or at white space.

    reference_csv.py FILE HEADER_LINES X_COL Y_COL Z_COL|- COMP_COL...

prints one line per point: x y z and the components."""
import csv
import re
import sys

NUMBER = re.compile(r"\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)(\s|$)")


def leading(field):
    m = NUMBER.match(field)
    if not m:
        raise ValueError("no number in %r" % field)
    return float(m.group(1))


def main():
    path, header = sys.argv[1], int(sys.argv[2])
    xyz = sys.argv[3:6]
    comps = [int(c) for c in sys.argv[6:]]
    with open(path, newline="") as f:
        rows = list(csv.reader(f, escapechar="\\", doublequote=False))[header:]
    for row in rows:
        point = [leading(row[int(c)]) if c != "-" else 0.0 for c in xyz]
        print(" ".join(repr(v) for v in point + [leading(row[c]) for c in comps]))


if __name__ == "__main__":
    main()
