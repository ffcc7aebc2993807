#!/usr/bin/python3
"""Writes a gmsh-made quadrilateral and a hexahedral mesh as plain text into
the folder given as argument, each element turned by random rotations of
its reference shape, with the entity counts numpy finds in them:

  <name>.txt   "nodes N", N lines "x y z", "elems M type", M lines of
               1-based vertex numbers, then "counts V E F C": the distinct
               vertices, edges and faces (unique of the sorted vertex tuples)
               and the cells.

The quadrilateral mesh is an unstructured recombined hexagon."""
import sys

import gmsh
import numpy as np

OUT = sys.argv[1]

QUAD_EDGES = [(0, 1), (1, 2), (2, 3), (3, 0)]
HEX_EDGES = [(0, 1), (1, 2), (2, 3), (3, 0), (4, 5), (5, 6), (6, 7), (7, 4),
             (0, 4), (1, 5), (2, 6), (3, 7)]
HEX_FACES = [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5),
             (2, 3, 7, 6), (3, 0, 4, 7)]


# Rotations of the reference elements as vertex maps: connectivity c
# becomes c[r], still positively oriented, so local edge and face
# orientations vary from element to element.
QUAD_ROTATIONS = [[1, 2, 3, 0]]
HEX_ROTATIONS = [[1, 2, 3, 0, 5, 6, 7, 4], [7, 6, 5, 4, 3, 2, 1, 0], [3, 2, 6, 7, 0, 1, 5, 4]]


def rotate(conn, rotations, rng):
    for c in conn:
        for _ in range(4):
            c[:] = c[rotations[rng.integers(len(rotations))]]


def distinct(conn, local):
    keys = np.sort(conn[:, local].reshape(-1, len(local[0])), axis=1)
    return len(np.unique(keys, axis=0))


def write(name, gtype, nv, edges, faces):
    tags, coords, _ = gmsh.model.mesh.getNodes()
    index = {t: i + 1 for i, t in enumerate(tags)}
    _, elem_nodes = gmsh.model.mesh.getElementsByType(gtype)
    conn = np.array([index[t] for t in elem_nodes], dtype=np.int64).reshape(-1, nv)
    rotate(conn, HEX_ROTATIONS if faces else QUAD_ROTATIONS, np.random.default_rng(7))
    used = np.unique(conn)
    counts = (len(used), distinct(conn, edges), distinct(conn, faces) if faces else len(conn),
              len(conn) if faces else 0)
    xyz = coords.reshape(-1, 3)
    with open("%s/%s.txt" % (OUT, name), "w") as f:
        f.write("nodes %d\n" % len(xyz))
        for x in xyz:
            f.write("%.17g %.17g %.17g\n" % tuple(x))
        f.write("elems %d %d\n" % (len(conn), nv))
        for c in conn:
            f.write(" ".join(str(v) for v in c) + "\n")
        f.write("counts %d %d %d %d\n" % counts)


gmsh.initialize()
gmsh.option.setNumber("General.Terminal", 0)

gmsh.model.add("quads")
pts = [gmsh.model.geo.addPoint(np.cos(a), 0.8 * np.sin(a), 0, 0.35)
       for a in np.linspace(0, 2 * np.pi, 7)[:-1]]
lines = [gmsh.model.geo.addLine(pts[i], pts[(i + 1) % 6]) for i in range(6)]
surface = gmsh.model.geo.addPlaneSurface([gmsh.model.geo.addCurveLoop(lines)])
gmsh.model.geo.synchronize()
gmsh.model.mesh.setRecombine(2, surface)
gmsh.model.mesh.generate(2)
write("quads", 3, 4, QUAD_EDGES, None)

gmsh.model.add("hexes")
gmsh.model.occ.addBox(0, 0, 0, 1, 0.7, 0.5)
gmsh.model.occ.synchronize()
for dim, tag in gmsh.model.getEntities(1):
    gmsh.model.mesh.setTransfiniteCurve(tag, 4)
for dim, tag in gmsh.model.getEntities(2):
    gmsh.model.mesh.setTransfiniteSurface(tag)
    gmsh.model.mesh.setRecombine(2, tag)
gmsh.model.mesh.setTransfiniteVolume(1)
gmsh.model.mesh.generate(3)
write("hexes", 5, 8, HEX_EDGES, HEX_FACES)
gmsh.finalize()
