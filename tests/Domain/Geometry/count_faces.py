#!/usr/bin/python3
"""Independent face counts of a tetrahedral fixture: faces that belong to one
tetrahedron only (the boundary) and faces shared by a tetrahedron of region
"left" and one of region "right" (the interface).

usage: count_faces.py fixture.json out.txt    writes "boundary interface"."""
import json
import sys

import numpy as np


def main():
    data = json.load(open(sys.argv[1]))
    faces, owners = [], []
    for elem in data["elems"]:
        if elem["type"] != "TET4":
            continue
        c = elem["connect"]
        for f in ((0, 1, 2), (0, 1, 3), (0, 2, 3), (1, 2, 3)):
            faces.append(sorted(c[i] for i in f))
            owners.append(elem["region"])
    faces = np.array(faces)
    owners = np.array(owners)
    _, inverse, counts = np.unique(faces, axis=0, return_inverse=True, return_counts=True)
    inverse = inverse.ravel()
    boundary = int(np.sum(counts == 1))
    interface = 0
    for face in np.flatnonzero(counts == 2):
        regions = set(owners[inverse == face])
        interface += regions == {"left", "right"}
    with open(sys.argv[2], "w") as out:
        out.write(f"{boundary} {interface}\n")


if __name__ == "__main__":
    main()
