#!/usr/bin/python3
"""Writes Gmsh meshes whose physical groups share numbers across
dimensions, leave a group unnamed, or carry names that differ after their
first word, into the folder given as argument. For the gmsh meshes, a file
of the same stem with the suffix .ref holds what gmsh itself gives, one
group a line: its name and its element count, or for the point group the
name and the point's coordinates.

  point_volume           Physical Point(1) "corner" beside Physical Volume(1) "solid"
  point_surface_volume   the same with Physical Surface(1) "skin"
  unnamed_volume         an unnamed Physical Volume(2) beside Physical Surface(1) "inlet"
  similar_names          two tetrahedra in groups "left part" and "left wall" (meshio)"""
import sys

import gmsh
import meshio
import numpy as np

OUT = sys.argv[1]


def group(dim, tags, tag, name=None):
    gmsh.model.addPhysicalGroup(dim, tags, tag)
    if name:
        gmsh.model.setPhysicalName(dim, tag, name)


def count(dim, tag):
    """Elements gmsh saves for the physical group (dim, tag)."""
    n = 0
    for entity in gmsh.model.getEntitiesForPhysicalGroup(dim, tag):
        for tags in gmsh.model.mesh.getElements(dim, entity)[1]:
            n += len(tags)
    return n


def box(stem, surface, unnamed):
    gmsh.model.add(stem)
    gmsh.model.occ.addBox(0, 0, 0, 1, 0.8, 0.6)
    gmsh.model.occ.synchronize()
    gmsh.option.setNumber("Mesh.MeshSizeMax", 0.5)
    ref = {}
    if unnamed:
        group(3, [1], 2)
        group(2, [1], 1, "inlet")
    else:
        group(3, [1], 1, "solid")
        group(0, [1], 1, "corner")
        if surface:
            group(2, [1], 1, "skin")
    gmsh.model.mesh.generate(3)
    if unnamed:
        ref = {"volume": count(3, 2), "inlet": count(2, 1)}
    else:
        point = gmsh.model.mesh.getNodes(0, 1)[1]
        ref = {"solid": count(3, 1), "corner": list(point)}
        if surface:
            ref["skin"] = count(2, 1)
    gmsh.option.setNumber("Mesh.MshFileVersion", 2.2)
    gmsh.write("%s/%s.msh" % (OUT, stem))
    with open("%s/%s.ref" % (OUT, stem), "w") as f:
        for name, value in ref.items():
            values = value if isinstance(value, list) else [value]
            f.write(" ".join([name] + ["%.17g" % v for v in values]) + "\n")


gmsh.initialize()
gmsh.option.setNumber("General.Terminal", 0)
box("point_volume", False, False)
box("point_surface_volume", True, False)
box("unnamed_volume", False, True)
gmsh.finalize()

points = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 1, 1]], dtype=float)
cells = [("tetra", np.array([[0, 1, 2, 3], [1, 4, 2, 3]]))]
meshio.write(
    "%s/similar_names.msh" % OUT,
    meshio.Mesh(points, cells,
                cell_data={"gmsh:physical": [np.array([1, 2])],
                           "gmsh:geometrical": [np.array([1, 2])]},
                field_data={"left part": np.array([1, 3]), "left wall": np.array([2, 3])}),
    file_format="gmsh22", binary=False)
