#!/usr/bin/python3
"""Writes gmsh-made second-order meshes of a box as plain text into the
folder given as argument:

  hex27.txt  transfinite hexahedra of order 2 (27 nodes each)
  tet10.txt  unstructured tetrahedra of order 2 (10 nodes each)

Format: "nodes N", N lines "x y z", "elems M n", M lines of n 1-based node
numbers in gmsh's order (vertices first)."""
import sys

import gmsh
import numpy as np

OUT = sys.argv[1]


def write(name, gtype, nv):
    tags, coords, _ = gmsh.model.mesh.getNodes()
    index = {t: i + 1 for i, t in enumerate(tags)}
    _, elem_nodes = gmsh.model.mesh.getElementsByType(gtype)
    conn = np.array([index[t] for t in elem_nodes], dtype=np.int64).reshape(-1, nv)
    xyz = coords.reshape(-1, 3)
    with open("%s/%s.txt" % (OUT, name), "w") as f:
        f.write("nodes %d\n" % len(xyz))
        for x in xyz:
            f.write("%.17g %.17g %.17g\n" % tuple(x))
        f.write("elems %d %d\n" % (len(conn), nv))
        for c in conn:
            f.write(" ".join(str(v) for v in c) + "\n")


gmsh.initialize()
gmsh.option.setNumber("General.Terminal", 0)
gmsh.option.setNumber("Mesh.SecondOrderIncomplete", 0)

gmsh.model.add("hex27")
gmsh.model.occ.addBox(0, 0, 0, 1, 0.7, 0.5)
gmsh.model.occ.synchronize()
for dim, tag in gmsh.model.getEntities(1):
    gmsh.model.mesh.setTransfiniteCurve(tag, 3)
for dim, tag in gmsh.model.getEntities(2):
    gmsh.model.mesh.setTransfiniteSurface(tag)
    gmsh.model.mesh.setRecombine(2, tag)
gmsh.model.mesh.setTransfiniteVolume(1)
gmsh.model.mesh.generate(3)
gmsh.model.mesh.setOrder(2)
write("hex27", 12, 27)

gmsh.model.add("tet10")
gmsh.model.occ.addBox(0, 0, 0, 1, 0.8, 0.6)
gmsh.model.occ.synchronize()
gmsh.option.setNumber("Mesh.CharacteristicLengthMax", 0.5)
gmsh.option.setNumber("Mesh.CharacteristicLengthMin", 0.4)
gmsh.model.mesh.generate(3)
gmsh.model.mesh.setOrder(2)
write("tet10", 11, 10)
gmsh.finalize()
