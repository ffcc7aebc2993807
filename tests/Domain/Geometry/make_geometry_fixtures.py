#!/usr/bin/python3
"""Writes the gmsh-made fixtures of the geometry tests (run by hand, not by CI;
needs Debian's gmsh and python3-gmsh):

  tests/data/Geometry/mixed_box.json  the box [0,2] x [0,1] x [0,2] meshed with
      hexahedra, tetrahedra and pyramids (lower half) and wedges (upper half),
      as first-order, incomplete second-order and complete second-order mesh;
  tests/data/Geometry/two_regions.json  the box [0,2] x [0,1] x [0,1] of
      tetrahedra in two regions "left" and "right" with the boundary triangles
      "outer" and the interface triangles "interface".

Connectivities are written in the local node order of our reference shapes:
gmsh and our reference elements share their reference geometry, so each of
our nodes is the gmsh node with the same reference coordinates.
"""
import json
import os

import gmsh
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "data")
SHAPES = json.load(open(os.path.join(DATA, "ElemMapping", "shape_table.json")))

GMSH_NAMES = {  # gmsh element name -> our type
    "Tetrahedron 4": "TET4", "Tetrahedron 10": "TET10",
    "Hexahedron 8": "HEXA8", "Hexahedron 20": "HEXA20", "Hexahedron 27": "HEXA27",
    "Prism 6": "WEDGE6", "Prism 15": "WEDGE15", "Prism 18": "WEDGE18",
    "Pyramid 5": "PYRA5", "Pyramid 13": "PYRA13", "Pyramid 14": "PYRA14",
    "Triangle 3": "TRIA3",
}


def permutation(gmsh_type, ours):
    """perm[k] = gmsh local node that is our local node k."""
    _, dim, _, n, local, _ = gmsh.model.mesh.getElementProperties(gmsh_type)
    local = np.array(local).reshape(n, dim)
    ref = np.array(SHAPES[ours]["nodeCoords"], dtype=float)
    assert len(ref) == n, (ours, n)
    perm = []
    for xi in ref:
        j = np.flatnonzero(np.all(np.abs(local - xi) < 1e-12, axis=1))
        assert len(j) == 1, (ours, xi)
        perm.append(int(j[0]))
    return perm


def collect(dim, region_of_entity):
    """Elements of the given dimension as (type, region, connectivity)."""
    elems = []
    for (_, tag) in gmsh.model.getEntities(dim):
        region = region_of_entity.get(tag)
        if region is None:
            continue
        types, _, nodes = gmsh.model.mesh.getElements(dim, tag)
        for gtype, conn in zip(types, nodes):
            name = gmsh.model.mesh.getElementProperties(gtype)[0]
            ours = GMSH_NAMES[name]
            perm = permutation(gtype, ours)
            conn = np.array(conn, dtype=np.int64).reshape(-1, len(perm))
            for row in conn:
                elems.append({"type": ours, "region": region, "connect": [int(row[p]) for p in perm]})
    return elems


def nodes_used(elems):
    tags, coords, _ = gmsh.model.mesh.getNodes()
    coords = np.array(coords).reshape(-1, 3)
    index = {int(t): i for i, t in enumerate(tags)}
    used = sorted({n for e in elems for n in e["connect"]})
    renumber = {t: k + 1 for k, t in enumerate(used)}
    for e in elems:
        e["connect"] = [renumber[n] for n in e["connect"]]
    return [coords[index[t]].tolist() for t in used]


def mixed_box(order, incomplete):
    gmsh.clear()
    gmsh.model.add("mixed")
    occ = gmsh.model.occ
    hexa = occ.addBox(0, 0, 0, 1, 1, 1)
    tets = occ.addBox(1, 0, 0, 1, 1, 1)
    occ.fragment([(3, hexa)], [(3, tets)])
    occ.synchronize()
    # Structured hexahedra left; gmsh joins their quadrilateral faces to the
    # tetrahedra right with pyramids.
    for _, tag in gmsh.model.getBoundary([(3, hexa)], oriented=False, recursive=True):
        gmsh.model.mesh.setTransfiniteCurve(tag, 3)
    for _, tag in gmsh.model.getBoundary([(3, hexa)], oriented=False):
        gmsh.model.mesh.setTransfiniteSurface(tag)
        gmsh.model.mesh.setRecombine(2, tag)
    gmsh.model.mesh.setTransfiniteVolume(hexa)
    # Wedges on top: a triangulated rectangle extruded by two layers.
    rect = occ.addRectangle(0, 0, 1.0, 2, 1)
    occ.synchronize()
    top = occ.extrude([(2, rect)], 0, 0, 1, numElements=[2], recombine=True)
    occ.synchronize()
    wedge_vol = [t for d, t in top if d == 3][0]
    gmsh.option.setNumber("Mesh.MeshSizeMax", 0.6)
    gmsh.option.setNumber("Mesh.MeshSizeMin", 0.4)
    gmsh.model.mesh.generate(3)
    if order == 2:
        gmsh.option.setNumber("Mesh.SecondOrderIncomplete", 1 if incomplete else 0)
        gmsh.model.mesh.setOrder(2)
    elems = collect(3, {hexa: "lower", tets: "lower", wedge_vol: "upper"})
    return {"regions": ["lower", "upper"], "nodes": nodes_used(elems), "elems": elems}


def two_regions():
    gmsh.clear()
    gmsh.model.add("two")
    occ = gmsh.model.occ
    left = occ.addBox(0, 0, 0, 1, 1, 1)
    right = occ.addBox(1, 0, 0, 1, 1, 1)
    occ.fragment([(3, left)], [(3, right)])
    occ.synchronize()
    gmsh.option.setNumber("Mesh.MeshSizeMax", 0.45)
    gmsh.model.mesh.generate(3)
    faces_left = {t for _, t in gmsh.model.getBoundary([(3, left)], oriented=False)}
    faces_right = {t for _, t in gmsh.model.getBoundary([(3, right)], oriented=False)}
    interface = faces_left & faces_right
    surf = {t: ("interface" if t in interface else "outer") for t in faces_left | faces_right}
    vols = collect(3, {left: "left", right: "right"})
    tris = collect(2, surf)
    elems = vols + tris
    return {"regions": ["left", "right", "outer", "interface"], "nodes": nodes_used(elems),
            "elems": elems}


def write(name, data):
    with open(os.path.join(DATA, "Geometry", name), "w") as out:
        json.dump(data, out, separators=(",", ":"))


def main():
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    write("mixed_box.json", {"linear": mixed_box(1, False),
                             "serendipity": mixed_box(2, True),
                             "quadratic": mixed_box(2, False)})
    write("two_regions.json", two_regions())
    gmsh.finalize()


if __name__ == "__main__":
    main()
