"""Surface meshes for the surface-geometry tests, written as JSON
{"nodes": [[x, y, z], ...], "cells": [[n1, n2, n3], ...]} (nodes from 1).

sphere R X Y Z OUT: the triangulated surface of the sphere of radius R about
(X, Y, Z), made by gmsh.
square H OUT: the unit square in the plane z = 0 in quadrilaterals of size
about H, made by gmsh (cells of four nodes).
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


def square(size, out):
    gmsh_arrays.start("square")
    gmsh.model.occ.addRectangle(0, 0, 0, 1, 1)
    gmsh.model.occ.synchronize()
    gmsh_arrays.set_size(size)
    gmsh.option.setNumber("Mesh.RecombineAll", 1)
    gmsh.option.setNumber("Mesh.SubdivisionAlgorithm", 1)  # quadrilaterals only
    gmsh.model.mesh.generate(2)
    nodes, numbers = gmsh_arrays.nodes_and_numbers()
    cells = gmsh_arrays.elements(numbers, 2, 3, 4)
    gmsh.finalize()
    with open(out, "w") as f:
        json.dump({"nodes": nodes.tolist(), "cells": cells.tolist()}, f)


if __name__ == "__main__":
    if sys.argv[1] == "square":
        square(float(sys.argv[2]), sys.argv[3])
        sys.exit(0)
    sphere(float(sys.argv[2]), [float(v) for v in sys.argv[3:6]], sys.argv[6])
