#!/usr/bin/python3
"""Reference answers for the element search and the KD-trees on a gmsh box.

    search_reference.py OUT.json

Makes a unit box of linear tetrahedra with gmsh, draws 9000 random points
inside it and 1000 points at least 0.05 outside, and writes the mesh, the
points and, found by brute force with numpy and scipy:
  - per point the containing tetrahedron (1-based; 0 outside; -1 when the
    point lies within 1e-9 of a face of its tetrahedron, where two elements
    hold it),
  - per point the nearest node and the tetrahedron with the nearest
    centroid (scipy.spatial.cKDTree).
"""
import json
import sys

import numpy as np
from scipy.spatial import cKDTree

from gmsh_arrays import unit_box_tets


def containing_tets(nodes, tets, points):
    v = nodes[tets - 1]                      # (T, 4, 3)
    m = np.transpose(v[:, :3, :] - v[:, 3:4, :], (0, 2, 1))
    inv = np.linalg.inv(m)                   # (T, 3, 3)
    found = np.zeros(len(points), dtype=np.int64)
    for start in range(0, len(points), 500):
        chunk = points[start:start + 500]
        rel = [chunk[None, :, j] - v[:, 3, j, None] for j in range(3)]  # (T, P) each
        lam = [sum(inv[:, i, j, None] * rel[j] for j in range(3)) for i in range(3)]
        low = np.minimum(np.minimum(lam[0], lam[1]),
                         np.minimum(lam[2], 1 - lam[0] - lam[1] - lam[2]))  # (T, P)
        best = low.argmax(axis=0)
        best_low = low[best, np.arange(len(chunk))]
        res = np.where(best_low >= 0, best + 1, 0)
        res[np.abs(best_low) < 1e-9] = -1
        found[start:start + 500] = res
    return found


def main():
    nodes, tets = unit_box_tets(0.12)
    rng = np.random.default_rng(7)
    inside = rng.random((9000, 3))
    outside = []
    while len(outside) < 1000:
        p = rng.uniform(-0.3, 1.3, 3)
        if np.any(p < -0.05) or np.any(p > 1.05):
            outside.append(p)
    points = np.vstack([inside, np.array(outside)])
    found = containing_tets(nodes, tets, points)
    node_tree = cKDTree(nodes)
    elem_tree = cKDTree(nodes[tets - 1].mean(axis=1))
    out = {
        "nodes": nodes.tolist(),
        "tets": tets.tolist(),
        "points": points.tolist(),
        "elem": found.tolist(),
        "nearestNode": (node_tree.query(points)[1] + 1).tolist(),
        "nearestElem": (elem_tree.query(points)[1] + 1).tolist(),
    }
    with open(sys.argv[1], "w") as f:
        json.dump(out, f)


if __name__ == "__main__":
    main()
