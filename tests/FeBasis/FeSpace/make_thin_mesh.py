#!/usr/bin/python3
"""Writes a gmsh-made hexahedral mesh with thin elements and the face groups
of its thin elements found with scipy, into the folder given as argument:

  thin.txt  "nodes N", N lines "x y z", "elems M 8", M lines "region" and 8
            1-based vertex numbers, then "groups G" and G lines "k" followed
            by k faces, each as its 4 vertex numbers in ascending order.

The mesh: a unit square, cells shrinking geometrically along x, extruded
along z into a layer of four thin element layers (region 0) and a thick
layer on top (region 1); each element turned by random rotations of its
reference shape. Threshold 10.

Reference: per element the edge lengths along the three local directions
of the hexahedron, the thin directions (L0 / L2 and L0 / L1 above the
threshold, lengths sorted in descending order, ties in direction order),
the faces lying across them, a graph joining the faces of each element and
scipy.sparse.csgraph.connected_components."""
import sys

import gmsh
import numpy as np
from scipy.sparse import coo_matrix
from scipy.sparse.csgraph import connected_components

OUT = sys.argv[1]
RATIO = 10.0
# The local hexahedron: vertices 0-3 at the bottom, 4-7 above them.
EDGES = [(0, 1), (1, 2), (3, 2), (0, 3), (4, 5), (5, 6), (7, 6), (4, 7), (0, 4), (1, 5), (2, 6), (3, 7)]
EDGE_DIR = [0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 2, 2]
FACES = [(0, 1, 5, 4), (1, 2, 6, 5), (3, 2, 6, 7), (0, 3, 7, 4), (0, 1, 2, 3), (4, 5, 6, 7)]
FACE_SPANS = [(0, 2), (1, 2), (0, 2), (1, 2), (0, 1), (0, 1)]
ROTATIONS = [[1, 2, 3, 0, 5, 6, 7, 4], [7, 6, 5, 4, 3, 2, 1, 0], [3, 2, 6, 7, 0, 1, 5, 4]]

gmsh.initialize()
gmsh.option.setNumber("General.Terminal", 0)
gmsh.model.add("thin")
geo = gmsh.model.geo
pts = [geo.addPoint(x, y, 0) for x, y in [(0, 0), (1, 0), (1, 1), (0, 1)]]
lines = [geo.addLine(pts[i], pts[(i + 1) % 4]) for i in range(4)]
square = geo.addPlaneSurface([geo.addCurveLoop(lines)])
# Along x 8 cells shrinking by 0.6 from cell to cell; along y 4 equal cells.
geo.mesh.setTransfiniteCurve(lines[0], 9, "Progression", 0.6)
geo.mesh.setTransfiniteCurve(lines[2], 9, "Progression", 1 / 0.6)
geo.mesh.setTransfiniteCurve(lines[1], 5)
geo.mesh.setTransfiniteCurve(lines[3], 5)
geo.mesh.setTransfiniteSurface(square)
geo.mesh.setRecombine(2, square)
thin = geo.extrude([(2, square)], 0, 0, 0.02, numElements=[4], recombine=True)
top = [tag for dim, tag in thin if dim == 2][0]
thick = geo.extrude([(2, top)], 0, 0, 0.3, numElements=[1], recombine=True)
geo.synchronize()
gmsh.model.mesh.generate(3)

tags, coords, _ = gmsh.model.mesh.getNodes()
index = {t: i + 1 for i, t in enumerate(tags)}
xyz = coords.reshape(-1, 3)
rng = np.random.default_rng(3)
elems = []
for region, volume in enumerate([thin[1][1], thick[1][1]]):
    types, _, nodes = gmsh.model.mesh.getElements(3, volume)
    assert list(types) == [5], types
    for conn in np.array([index[t] for t in nodes[0]]).reshape(-1, 8):
        for _ in range(3):
            r = rng.integers(len(ROTATIONS) + 1)
            if r < len(ROTATIONS):
                conn = conn[ROTATIONS[r]]
        elems.append((region, conn))
gmsh.finalize()


def exceeds(a, b):
    return a > 0 if b == 0 else a / b > RATIO


face_index, edges_from, edges_to = {}, [], []
for region, conn in elems:
    x = xyz[conn - 1]
    length = [np.linalg.norm(x[b] - x[a]) for a, b in EDGES]
    if RATIO > max(length) / min(length):
        continue
    per_dir = [min(l for l, d in zip(length, EDGE_DIR) if d == k) for k in range(3)]
    order = sorted(range(3), key=lambda k: -per_dir[k])  # stable: ties keep direction order
    thin_dirs = [order[k] for k in (2, 1) if exceeds(per_dir[order[0]], per_dir[order[k]])]
    faces = {tuple(sorted(conn[list(FACES[f])])) for d in thin_dirs for f in range(6) if d not in FACE_SPANS[f]}
    ids = [face_index.setdefault(face, len(face_index)) for face in sorted(faces)]
    for k in ids:
        edges_from.append(ids[0])
        edges_to.append(k)
n = len(face_index)
graph = coo_matrix((np.ones(len(edges_from)), (edges_from, edges_to)), shape=(n, n))
count, labels = connected_components(graph, directed=False)
groups = [[] for _ in range(count)]
for face, k in face_index.items():
    groups[labels[k]].append(face)
assert count > 3 and max(len(g) for g in groups) > 5, (count, [len(g) for g in groups])

with open("%s/thin.txt" % OUT, "w") as f:
    f.write("nodes %d\n" % len(xyz))
    for p in xyz:
        f.write("%.17g %.17g %.17g\n" % tuple(p))
    f.write("elems %d 8\n" % len(elems))
    for region, conn in elems:
        f.write("%d %s\n" % (region, " ".join(str(v) for v in conn)))
    f.write("groups %d\n" % count)
    for g in groups:
        f.write("%d %s\n" % (len(g), " ".join(" ".join(str(v) for v in face) for face in g)))
