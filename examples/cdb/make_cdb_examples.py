#!/usr/bin/python3
"""Writes the small ANSYS files of the example commands that show what the
ANSYS reader needs:

  bar.cdb               the element component SOLID, the node components END
                        (the four nodes of the face x = 2) and TIP (one node)
  bar_no_component.cdb  the same nodes and elements without any component
  bar_gap.cdb           the element component SOLID, node numbers 1 to 6 and
                        11 to 16 (not consecutive, as ANSYS leaves them when
                        nodes were deleted and not renumbered)

The mesh: the bar [0, 2] x [0, 1] x [0, 1] of two bricks (ANSYS element 185,
HEXA8), in the blocked form that ANSYS writes with CDWRITE (NBLOCK, EBLOCK,
CMBLOCK). The files depend on nothing but this script.

usage: make_cdb_examples.py [OUTDIR]   (default: the folder of this script)
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "DataInOut", "SimInOut", "AnsysCDB"))
import cdb_meshes as cdb  # noqa: E402

# Node (x, y, z), x = 0, 1, 2; y, z = 0, 1; numbered x fastest, then y, then z.
COORDS = [(float(x), float(y), float(z)) for z in (0, 1) for y in (0, 1) for x in (0, 1, 2)]


def node(x, y, z):
    return 1 + x + 3 * y + 6 * z


# Bricks I, J, K, L (z = 0) and M, N, O, P (z = 1) in ANSYS order.
BRICKS = [[node(x, 0, 0), node(x + 1, 0, 0), node(x + 1, 1, 0), node(x, 1, 0),
           node(x, 0, 1), node(x + 1, 0, 1), node(x + 1, 1, 1), node(x, 1, 1)] for x in (0, 1)]
END = [node(2, y, z) for z in (0, 1) for y in (0, 1)]
TIP = [node(2, 1, 1)]


def nblock(numbers):
    lines = ["NBLOCK,6,SOLID,%10d,%10d" % (max(numbers), len(numbers)), "(3i9,6e21.13e3)"]
    lines += ["%9d%9d%9d" % (n, 0, 0) + "".join(cdb.e21(v) for v in c)
              for n, c in zip(numbers, COORDS)]
    return lines + ["N,R5.3,LOC,       -1,"]


def eblock(bricks):
    lines = ["EBLOCK,19,SOLID,%10d,%10d" % (len(bricks), len(bricks)), "(19i9)"]
    for num, nodes in enumerate(bricks, 1):
        head = [1, 1, 1, 1, 0, 0, 0, 0, len(nodes), 0, num]
        lines.append("".join("%9d" % v for v in head + nodes))
    return lines + ["       -1"]


def write(path, numbers, components):
    renumber = dict(zip(range(1, len(COORDS) + 1), numbers))
    bricks = [[renumber[n] for n in b] for b in BRICKS]
    lines = ["/COM,example mesh written by examples/cdb/make_cdb_examples.py", "/PREP7",
             "ET,1,185"] + nblock(numbers) + eblock(bricks)
    for name, kind, entries in components:
        lines += cdb.cmblock(name, kind, cdb.ranges([renumber[n] for n in entries]
                                                    if kind == "NODE" else entries))
    with open(path, "w") as f:
        f.write("\n".join(lines + ["FINISH"]) + "\n")


def main(outdir):
    out = lambda name: os.path.join(outdir, name)  # noqa: E731
    consecutive = list(range(1, len(COORDS) + 1))
    solid = ("SOLID", "ELEM", [1, 2])
    write(out("bar.cdb"), consecutive, [solid, ("END", "NODE", END), ("TIP", "NODE", TIP)])
    write(out("bar_no_component.cdb"), consecutive, [])
    write(out("bar_gap.cdb"), [n if n <= 6 else n + 4 for n in consecutive], [solid])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
