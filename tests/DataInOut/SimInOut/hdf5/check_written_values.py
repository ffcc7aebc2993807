#!/usr/bin/python3
"""Compares datasets of written simulation files with the values the writer
was given.

usage: check_written_values.py EXPECTED.json

EXPECTED.json: a list of {"file": path, "path": dataset path, "rows": [[...]]}
or {"file", "attr": [object path, attribute name], "value": v}. Exits 0 when
every dataset holds exactly those rows (numpy array_equal) and every
attribute that value; otherwise prints the first difference and exits 1.
"""
import json
import sys

import h5py
import numpy as np


def main(path):
    with open(path) as f:
        checks = json.load(f)
    for c in checks:
        with h5py.File(c["file"], "r") as f:
            if "attr" in c:
                obj, name = c["attr"]
                got = f[obj].attrs[name]
                got = got.decode() if isinstance(got, bytes) else got
                if isinstance(got, np.ndarray):
                    got = got.tolist()
                    got = got[0] if len(got) == 1 else got
                if got != c["value"]:
                    sys.exit("%s: %s/%s is %r, not %r" % (c["file"], obj, name, got, c["value"]))
                continue
            got = f[c["path"]][()]
            want = np.array(c["rows"], dtype=got.dtype)
            if got.shape != want.shape or not np.array_equal(got, want):
                sys.exit("%s: %s holds %r, not %r" % (c["file"], c["path"], got, want))
    print("%d checks passed" % len(checks))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: check_written_values.py EXPECTED.json")
    main(sys.argv[1])
