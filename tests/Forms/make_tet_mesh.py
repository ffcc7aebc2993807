#!/usr/bin/python3
"""Writes a gmsh-made unstructured first-order tetrahedral mesh of the unit
cube as plain text to the file given as argument: "nodes N", N lines
"x y z", "elems M 4", M lines of 1-based node numbers in gmsh's order."""
import sys

import gmsh
import numpy as np

gmsh.initialize()
gmsh.option.setNumber("General.Terminal", 0)
gmsh.model.add("cube")
gmsh.model.occ.addBox(0, 0, 0, 1, 1, 1)
gmsh.model.occ.synchronize()
gmsh.option.setNumber("Mesh.MeshSizeMax", 0.35)
gmsh.model.mesh.generate(3)
tags, coords, _ = gmsh.model.mesh.getNodes()
index = {t: i + 1 for i, t in enumerate(tags)}
_, elem_nodes = gmsh.model.mesh.getElementsByType(4)
conn = np.array([index[t] for t in elem_nodes], dtype=np.int64).reshape(-1, 4)
xyz = coords.reshape(-1, 3)
with open(sys.argv[1], "w") as f:
    f.write("nodes %d\n" % len(xyz))
    for x in xyz:
        f.write("%.17g %.17g %.17g\n" % tuple(x))
    f.write("elems %d 4\n" % len(conn))
    for c in conn:
        f.write(" ".join(str(v) for v in c) + "\n")
gmsh.finalize()
