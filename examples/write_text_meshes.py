#!/usr/bin/python3
"""Writes the small text .mesh files of the README's example commands on
Gmsh output (the node orders are those of the README's HDF5 section):

  pyra13       one PYRA13 pyramid over the unit square, region "pyramid"
  mixed_order  two unit cubes in one region "solid": a HEXA8 (x in [0, 1])
               beside a HEXA20 (x in [1, 2])

usage: write_text_meshes.py CASE FILE
"""
import sys

PYRA13, HEXA8, HEXA20 = 13, 10, 11  # element codes of the .mesh format
BRICK_EDGES = [(0, 1), (1, 2), (2, 3), (3, 0), (4, 5), (5, 6), (6, 7), (7, 4),
               (0, 4), (1, 5), (2, 6), (3, 7)]


def midpoint(p, q):
    return tuple((a + b) / 2 for a, b in zip(p, q))


def pyra13():
    corners = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0.5, 0.5, 1)]
    edges = [(0, 1), (1, 2), (2, 3), (3, 0), (0, 4), (1, 4), (2, 4), (3, 4)]
    nodes = corners + [midpoint(corners[a], corners[b]) for a, b in edges]
    return nodes, [(PYRA13, "pyramid", list(range(1, 14)))]


def mixed_order():
    def brick(x0):
        return [(x0, 0, 0), (x0 + 1, 0, 0), (x0 + 1, 1, 0), (x0, 1, 0),
                (x0, 0, 1), (x0 + 1, 0, 1), (x0 + 1, 1, 1), (x0, 1, 1)]
    nodes = []

    def number(p):
        if p not in nodes:
            nodes.append(p)
        return nodes.index(p) + 1
    first = [number(p) for p in brick(0)]
    corners = brick(1)
    second = [number(p) for p in corners]
    second += [number(midpoint(corners[a], corners[b])) for a, b in BRICK_EDGES]
    return nodes, [(HEXA8, "solid", first), (HEXA20, "solid", second)]


def write(path, nodes, elements):
    lines = ["Written by examples/write_text_meshes.py", "[Info]", "Dimension 3",
             "NumNodes %d" % len(nodes), "Num3DElements %d" % len(elements), "Num2DElements 0",
             "Num1DElements 0", "NumNodeBC 0", "NumSaveNodes 0", "NumSaveElements 0",
             "Version 1", "", "[Nodes]", "#Number x y z"]
    lines += ["%d %r %r %r" % ((i + 1,) + tuple(float(c) for c in p)) for i, p in enumerate(nodes)]
    lines += ["", "[3D Elements]", "#Number Type NumNodes Region", "#NodeNumbers"]
    for k, (code, region, connect) in enumerate(elements):
        lines += ["%d %d %d %s" % (k + 1, code, len(connect), region),
                  " ".join(map(str, connect))]
    for block, title in (("[2D Elements]", "#Number Type NumNodes Region\n#NodeNumbers"),
                         ("[1D Elements]", "#Number Type NumNodes Region\n#NodeNumbers"),
                         ("[Node BC]", "#NodeNr Name"), ("[Save Nodes]", "#NodeNr Name"),
                         ("[Save Elements]", "#ElemNr Name")):
        lines += ["", block, title]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


CASES = {"pyra13": pyra13, "mixed_order": mixed_order}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in CASES:
        sys.exit(__doc__)
    write(sys.argv[2], *CASES[sys.argv[1]]())
