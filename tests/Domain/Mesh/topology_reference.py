#!/usr/bin/python3
"""A gmsh-made ball of tetrahedra and numpy's counts of its edges and faces.

    topology_reference.py OUT.json

Writes the linear mesh (nodes, TET4 connectivity), the numbers of distinct
edges and faces as numpy.unique counts them over the sorted vertex pairs
and triples, and the same ball of second order (TET10, in the grid's node
order: gmsh lists the edges (3,4) and (2,4) the other way round).
Also a 2 x 1 rectangle of triangles in two regions "left" and "right" with
the edges they share (sorted node pairs that are edges of both).
"""
import json
import sys

import gmsh
import numpy as np

from gmsh_arrays import elements, nodes_and_numbers, set_size, start


def mesh(order):
    gmsh.model.mesh.setOrder(order)
    nodes, numbers = nodes_and_numbers()
    if order == 1:
        return nodes, elements(numbers, 3, 4, 4)
    return nodes, elements(numbers, 3, 11, 10)[:, [0, 1, 2, 3, 4, 5, 6, 7, 9, 8]]


def two_regions():
    gmsh.model.add("plane")
    left = gmsh.model.occ.addRectangle(0, 0, 0, 1, 1)
    right = gmsh.model.occ.addRectangle(1, 0, 0, 1, 1)
    gmsh.model.occ.fragment([(2, left)], [(2, right)])
    gmsh.model.occ.synchronize()
    set_size(0.2)
    gmsh.model.mesh.generate(2)
    nodes, numbers = nodes_and_numbers()
    regions = {}
    for dim, tag in gmsh.model.getEntities(2):
        x = gmsh.model.occ.getCenterOfMass(dim, tag)[0]
        regions["left" if x < 1 else "right"] = elements(numbers, 2, 2, 3, tag)

    def edges(tris):
        e = np.sort(tris[:, [[0, 1], [1, 2], [2, 0]]].reshape(-1, 2), axis=1)
        return {tuple(p) for p in e.tolist()}

    shared = sorted(edges(regions["left"]) & edges(regions["right"]))
    return {"nodes": nodes[:, :2].tolist(),
            "left": regions["left"].tolist(), "right": regions["right"].tolist(),
            "shared": [list(p) for p in shared]}


def main():
    start("ball")
    gmsh.model.occ.addSphere(0, 0, 0, 1)
    gmsh.model.occ.synchronize()
    set_size(0.3)
    gmsh.model.mesh.generate(3)
    nodes, tets = mesh(1)
    nodes2, tets2 = mesh(2)
    plane = two_regions()
    gmsh.finalize()

    pairs = np.sort(tets[:, [[0, 1], [1, 2], [0, 2], [0, 3], [1, 3], [2, 3]]].reshape(-1, 2), axis=1)
    triples = np.sort(tets[:, [[0, 1, 2], [0, 1, 3], [0, 2, 3], [1, 2, 3]]].reshape(-1, 3), axis=1)
    out = {
        "nodes": nodes.tolist(),
        "tets": tets.tolist(),
        "numVertices": int(len(np.unique(tets))),
        "numEdges": int(len(np.unique(pairs, axis=0))),
        "numFaces": int(len(np.unique(triples, axis=0))),
        "nodes2": nodes2.tolist(),
        "tets2": tets2.tolist(),
        "plane": plane,
    }
    with open(sys.argv[1], "w") as f:
        json.dump(out, f)


if __name__ == "__main__":
    main()
