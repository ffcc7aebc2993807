#!/usr/bin/python3
"""Reference selections for the named groups defined by coordinates.

    named_coords_reference.py OUT.json

Makes a unit square of triangles with gmsh and writes the mesh and, per
definition name of NamedByCoordsTest.cc, the node or element numbers that
numpy masks and scipy's cKDTree select (nodes by their coordinates,
elements by their centroids; numbers 1-based, ascending).
"""
import json
import sys

import gmsh
import numpy as np
from scipy.spatial import cKDTree

from gmsh_arrays import elements, nodes_and_numbers, set_size, start


def make_square():
    start("square")
    gmsh.model.occ.addRectangle(0, 0, 0, 1, 1)
    gmsh.model.occ.synchronize()
    set_size(0.08)
    gmsh.model.mesh.generate(2)
    nodes, numbers = nodes_and_numbers()
    tris = elements(numbers, 2, 2, 3)
    gmsh.finalize()
    return nodes[:, :2], tris


def numbers(mask):
    return (np.nonzero(mask)[0] + 1).tolist()


def nearest(tree, points):
    return sorted(set((tree.query(np.asarray(points))[1] + 1).tolist()))


def main():
    nodes, tris = make_square()
    mids = nodes[tris - 1].mean(axis=1)
    x, y = nodes[:, 0], nodes[:, 1]
    mx, my = mids[:, 0], mids[:, 1]
    eps = 1e-6
    node_tree, elem_tree = cKDTree(nodes), cKDTree(mids)
    u = np.arange(0, 1.5 + 1e-12, 0.1)
    xs = np.arange(0, 1 + 1e-12, 0.05)
    tilt = 0.3
    expected = {
        "n_bounds": numbers((x >= -eps) & (x <= 0.5 + eps)),
        "n_fixed": numbers((abs(x - 1) <= eps) & (y >= -eps) & (y <= 0.5 + eps)),
        "n_gt": numbers(x > 0.5),
        "n_tilt": numbers(y < tilt),
        "n_coord": nearest(node_tree, [[0.25, 0.6]]),
        "n_curve": nearest(node_tree, np.c_[0.5 + 0.3 * np.cos(u), 0.5 + 0.3 * np.sin(u)]),
        "n_line": nearest(node_tree, np.c_[xs, np.full_like(xs, 0.5)]),
        "n_region": np.unique(tris).tolist(),
        "e_bounds": numbers((mx >= 0.2 - eps) & (mx <= 0.4 + eps) & (my >= 0.2 - eps) & (my <= 0.4 + eps)),
        "e_test": numbers(mx > my),
        "e_coord": nearest(elem_tree, [[0.7, 0.2]]),
        "e_surface": nearest(elem_tree, [[a, b] for a in np.arange(0.1, 0.3 + 1e-12, 0.1)
                                         for b in np.arange(0.6, 0.8 + 1e-12, 0.1)]),
    }
    with open(sys.argv[1], "w") as f:
        json.dump({"nodes": nodes.tolist(), "tris": tris.tolist(), "expected": expected}, f)


if __name__ == "__main__":
    main()
