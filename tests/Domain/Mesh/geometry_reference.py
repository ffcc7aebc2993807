"""Surface meshes for the surface-geometry tests, written as JSON
{"nodes": [[x, y, z], ...], "cells": [[n1, n2, n3], ...]} (nodes from 1).

sphere R X Y Z OUT: the triangulated surface of the sphere of radius R about
(X, Y, Z), made by gmsh.
"""
import json
import sys

import gmsh
import gmsh_arrays


def sphere(radius, centre, out):
    gmsh_arrays.start("sphere")
    gmsh.model.occ.addSphere(*centre, radius)
    gmsh.model.occ.synchronize()
    gmsh_arrays.set_size(radius / 3)
    gmsh.model.mesh.generate(2)
    nodes, numbers = gmsh_arrays.nodes_and_numbers()
    cells = gmsh_arrays.elements(numbers, 2, 2, 3)
    gmsh.finalize()
    with open(out, "w") as f:
        json.dump({"nodes": nodes.tolist(), "cells": cells.tolist()}, f)


if __name__ == "__main__":
    sphere(float(sys.argv[2]), [float(v) for v in sys.argv[3:6]], sys.argv[6])
