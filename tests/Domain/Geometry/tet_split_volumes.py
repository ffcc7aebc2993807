#!/usr/bin/python3
"""Independent element volumes of a fixture mesh: each element's vertices are
split into tetrahedra (exact for the straight-sided, planar-faced elements of
the fixtures) and the volumes |det| / 6 summed with numpy.

usage: tet_split_volumes.py fixture.json variant out.txt
writes one volume per element, in element order."""
import json
import sys

import numpy as np

SPLITS = {
    "TET": [(0, 1, 2, 3)],
    "PYRA": [(0, 1, 2, 4), (0, 2, 3, 4)],
    "WEDGE": [(0, 1, 2, 3), (1, 2, 3, 4), (2, 3, 4, 5)],
    "HEXA": [(0, 1, 2, 6), (0, 2, 3, 6), (0, 3, 7, 6), (0, 7, 4, 6), (0, 4, 5, 6), (0, 5, 1, 6)],
}


def main():
    data = json.load(open(sys.argv[1]))[sys.argv[2]]
    nodes = np.array(data["nodes"], dtype=float)
    volumes = []
    for elem in data["elems"]:
        shape = elem["type"].rstrip("0123456789")
        conn = np.array(elem["connect"]) - 1
        total = 0.0
        for tet in SPLITS[shape]:
            p = nodes[conn[list(tet)]]
            total += abs(np.linalg.det(np.stack([p[1] - p[0], p[2] - p[0], p[3] - p[0]]))) / 6
        volumes.append(total)
    np.savetxt(sys.argv[3], volumes, fmt="%.17g")


if __name__ == "__main__":
    main()
