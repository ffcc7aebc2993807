#!/usr/bin/python3
"""Checks that a written simulation file holds what its run was to write,
every dataset read back with h5py, external step files included.

usage: check_fill.py convert SOURCE OUTPUT
       check_fill.py meshdiff REFERENCE TEST OUTPUT

convert: every dataset below /Mesh and /Results of SOURCE is in OUTPUT with
equal values. meshdiff: the same, but the result values of OUTPUT are TEST
- REFERENCE. Exit 0 when all is equal, else 1 with the differences.
"""
import os
import sys

import h5py
import numpy as np


def datasets(group, prefix=""):
    """path -> dataset of every dataset below the group, step files followed."""
    found = {}
    for name, obj in group.items():
        path = prefix + "/" + name
        if isinstance(obj, h5py.Dataset):
            found[path] = obj[()]
        else:
            found.update(datasets(obj, path))
    external = group.attrs.get("ExtHDF5FileName")
    if external is not None:
        if isinstance(external, bytes):
            external = external.decode()
        folder = os.path.dirname(os.path.abspath(group.file.filename))
        with h5py.File(os.path.join(folder, external), "r") as step:
            found.update(datasets(step, prefix))
    return found


def content(path):
    with h5py.File(path, "r") as f:
        out = {}
        for top in ("Mesh", "Results"):
            out.update(datasets(f[top], "/" + top))
        return out


def is_values(path):
    return path.endswith("/Real") or path.endswith("/Imag")


def main(argv):
    mode = argv[1]
    expected = content(argv[2])
    if mode == "meshdiff":
        test = content(argv[3])
        expected = {p: (test[p] - v if is_values(p) and "/Step_" in p else v)
                    for p, v in expected.items()}
    written = content(argv[-1])
    problems = []
    for path, values in sorted(expected.items()):
        if path not in written:
            problems.append("missing " + path)
        elif np.asarray(values).dtype.kind in "OSU":
            if list(np.ravel(values)) != list(np.ravel(written[path])):
                problems.append("differs " + path)
        elif np.shape(values) != np.shape(written[path]) or \
                not np.array_equal(values, written[path]):
            problems.append("differs " + path)
    print("\n".join(problems) if problems else "equal")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
