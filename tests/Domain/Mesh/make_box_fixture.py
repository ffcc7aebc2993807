#!/usr/bin/python3
"""Generates tests/data/Mesh/box_tet4.json: a gmsh-made unit box of
tetrahedra with its boundary triangles in physical groups.

NOT RUN BY CI. Run it by hand (needs Debian's gmsh, python3-gmsh and
python3-meshio) only to remake the committed fixture:

    /usr/bin/python3 tests/Domain/Mesh/make_box_fixture.py tests/data/Mesh/box_tet4.json

The JSON holds the mesh as meshio reads it back from gmsh's file (nodes
1-based, connectivity per physical group) and meshio's element counts per
cell type, which the C++ test compares with the grid's counts.
"""
import json
import os
import sys
import tempfile

import gmsh
import meshio


def make_msh(path):
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.model.add("box")
    vol = gmsh.model.occ.addBox(0, 0, 0, 1, 1, 1)
    gmsh.model.occ.synchronize()
    bottom, top, sides = [], [], []
    for dim, tag in gmsh.model.getBoundary([(3, vol)], oriented=False):
        x, y, z = gmsh.model.occ.getCenterOfMass(dim, tag)
        if abs(z) < 1e-9:
            bottom.append(tag)
        elif abs(z - 1) < 1e-9:
            top.append(tag)
        else:
            sides.append(tag)
    gmsh.model.addPhysicalGroup(3, [vol], 1)
    gmsh.model.setPhysicalName(3, 1, "box")
    for num, (name, tags) in enumerate(
            [("bottom", bottom), ("top", top), ("sides", sides)], start=2):
        gmsh.model.addPhysicalGroup(2, tags, num)
        gmsh.model.setPhysicalName(2, num, name)
    gmsh.option.setNumber("Mesh.MeshSizeMin", 0.45)
    gmsh.option.setNumber("Mesh.MeshSizeMax", 0.45)
    gmsh.model.mesh.generate(3)
    gmsh.option.setNumber("Mesh.MshFileVersion", 2.2)
    gmsh.write(path)
    gmsh.finalize()


def main():
    out = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        msh = os.path.join(tmp, "box.msh")
        make_msh(msh)
        mesh = meshio.read(msh)

    names = {int(v[0]): k for k, v in mesh.field_data.items()}
    typename = {"tetra": "TET4", "triangle": "TRIA3"}
    groups = {}
    counts = {}
    for block, phys in zip(mesh.cells, mesh.cell_data["gmsh:physical"]):
        counts[typename[block.type]] = counts.get(typename[block.type], 0) + len(block.data)
        for cell, tag in zip(block.data.tolist(), phys.tolist()):
            grp = groups.setdefault(names[int(tag)], {"type": typename[block.type], "elems": []})
            grp["elems"].append([n + 1 for n in cell])

    # Region order: the volume first, then the surfaces, as a reader lists them.
    order = ["box", "bottom", "top", "sides"]
    fixture = {
        "dim": 3,
        "nodes": [[round(c, 15) for c in p] for p in mesh.points.tolist()],
        "regions": [{"name": n, "type": groups[n]["type"], "elems": groups[n]["elems"]}
                    for n in order],
        "meshio_counts": counts,
    }
    with open(out, "w") as f:
        json.dump(fixture, f, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()
