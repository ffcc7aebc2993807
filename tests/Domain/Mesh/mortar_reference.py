"""Reference data of the mortar interface tests.

mesh N KIND OUT: the unit square meshed by gmsh as N x N transfinite cells,
  triangles (KIND tri) or quadrilaterals (quad), written as JSON
  {"nodes": [[x, y], ...], "cells": [[n1, n2, ...], ...]} with node numbers
  from 1 and cells counter-clockwise.
check IN: IN holds {"pairs": [{"primary": [[x, y], ...], "secondary": [...],
  "area": a}, ...]}; every summed piece area must equal shapely's polygon
  intersection of the two elements to 1e-12. Exit status 1 on a mismatch.
unstructured SIZE KIND OUT: the unit square meshed by gmsh with its default
  algorithms and the largest element size SIZE (quadrilaterals recombined),
  written as for mesh.
tiling IN: IN holds {"primary": [cell polygons], "secondary": [...],
  "pairs": [as for check], "sum": s, "tol": t}; every pair's area must equal
  shapely's intersection of its two elements, and the summed piece area s
  the area of the overlap of the two sides (the union of the primary cells
  intersected with the union of the secondary cells), each to t.
"""
import json
import sys

import gmsh_arrays
import numpy as np


def mesh(n, kind, out, size=None):
    import gmsh
    gmsh_arrays.start("square")
    gmsh.model.occ.addRectangle(0, 0, 0, 1, 1)
    gmsh.model.occ.synchronize()
    surface = gmsh.model.getEntities(2)[0][1]
    if size is None:
        for _, tag in gmsh.model.getEntities(1):
            gmsh.model.mesh.setTransfiniteCurve(tag, n + 1)
        gmsh.model.mesh.setTransfiniteSurface(surface)
    else:
        gmsh.option.setNumber("Mesh.MeshSizeMax", size)
    if kind == "quad":
        gmsh.model.mesh.setRecombine(2, surface)
    gmsh.model.mesh.generate(2)
    nodes, numbers = gmsh_arrays.nodes_and_numbers()
    if kind == "quad":
        cells = gmsh_arrays.elements(numbers, 2, 3, 4)
    else:
        cells = gmsh_arrays.elements(numbers, 2, 2, 3)
    gmsh.finalize()
    xy = nodes[:, :2]
    oriented = []
    for cell in cells:
        p = xy[cell - 1]
        area = 0.5 * np.sum(p[:, 0] * np.roll(p[:, 1], -1) - np.roll(p[:, 0], -1) * p[:, 1])
        oriented.append([int(c) for c in (cell if area > 0 else cell[::-1])])
    with open(out, "w") as f:
        json.dump({"nodes": xy.tolist(), "cells": oriented}, f)


def check(path):
    from shapely.geometry import Polygon
    with open(path) as f:
        pairs = json.load(f)["pairs"]
    worst = 0.0
    for pair in pairs:
        area = Polygon(pair["primary"]).intersection(Polygon(pair["secondary"])).area
        worst = max(worst, abs(area - pair["area"]))
    print(f"pairs: {len(pairs)} worst: {worst:.3e}")
    return 0 if pairs and worst < 1e-12 else 1


def tiling(path):
    from shapely.geometry import Polygon
    from shapely.ops import unary_union
    with open(path) as f:
        data = json.load(f)
    tol = data["tol"]
    worst = 0.0
    for pair in data["pairs"]:
        area = Polygon(pair["primary"]).intersection(Polygon(pair["secondary"])).area
        worst = max(worst, abs(area - pair["area"]))
    sides = [unary_union([Polygon(c) for c in data[side]]) for side in ("primary", "secondary")]
    overlap = sides[0].intersection(sides[1]).area
    print(f"pairs: {len(data['pairs'])} worst pair: {worst:.3e} "
          f"sum: {data['sum']:.15f} overlap: {overlap:.15f}")
    return 0 if worst <= tol and abs(overlap - data["sum"]) <= tol else 1


if __name__ == "__main__":
    if sys.argv[1] == "mesh":
        mesh(int(sys.argv[2]), sys.argv[3], sys.argv[4])
        sys.exit(0)
    if sys.argv[1] == "unstructured":
        mesh(0, sys.argv[3], sys.argv[4], float(sys.argv[2]))
        sys.exit(0)
    if sys.argv[1] == "tiling":
        sys.exit(tiling(sys.argv[2]))
    sys.exit(check(sys.argv[2]))
