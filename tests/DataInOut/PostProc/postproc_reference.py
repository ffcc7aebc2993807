"""Meshes made by gmsh and reference values made by numpy and scipy for the
post-processing and result-handler tests, written as JSON with
"nodes" [[x, y, z], ...] and "cells" [[n1, ...], ...] (nodes from 1).

l2 DIM SIZE OUT: the unit square in triangles (DIM 2) or the unit cube in
  tetrahedra (DIM 3); "norm_x" is the L2 norm of u = x over it, by scipy
  quadrature.
func SIZE OUT: the unit square in triangles with nodal values "T" and
  complex nodal values "p_re", "p_im", element vectors "E" (3 components);
  "twice" = 2*T+1 per node, "mag" = sqrt(Ex^2+Ey^2+Ez^2) and "mix" =
  Ex*x+y at the element midpoints, "cre" = p_real*x-p_imag and "cim" =
  p_imag+y per node.
interp SIZE OUT: the unit square in triangles as the source; "targets"
  five points (the second outside the square) and "want" the linear field
  (1+x, 2x-y, 3y), imaginary part (x, 0, -y), at them.
"""
import json
import math
import sys

import gmsh
import gmsh_arrays
import numpy as np
from scipy import integrate


def unit_square_triangles(size):
    gmsh_arrays.start("square")
    gmsh.model.occ.addRectangle(0, 0, 0, 1, 1)
    gmsh.model.occ.synchronize()
    gmsh_arrays.set_size(size)
    gmsh.model.mesh.generate(2)
    nodes, numbers = gmsh_arrays.nodes_and_numbers()
    cells = gmsh_arrays.elements(numbers, 2, 2, 3)
    gmsh.finalize()
    return nodes, cells


def l2(dim, size):
    if dim == 2:
        nodes, cells = unit_square_triangles(size)
        x2, _ = integrate.dblquad(lambda y, x: x * x, 0, 1, 0, 1)
    else:
        nodes, cells = gmsh_arrays.unit_box_tets(size)
        x2, _ = integrate.tplquad(lambda z, y, x: x * x, 0, 1, 0, 1, 0, 1)
    return {"nodes": nodes.tolist(), "cells": cells.tolist(), "norm_x": math.sqrt(x2)}


def func(size):
    nodes, cells = unit_square_triangles(size)
    rng = np.random.default_rng(7)
    x, y = nodes[:, 0], nodes[:, 1]
    t = rng.uniform(-3, 3, len(nodes))
    p = rng.uniform(-2, 2, len(nodes)) + 1j * rng.uniform(-2, 2, len(nodes))
    e = rng.uniform(-1, 1, (len(cells), 3))
    mid = nodes[cells - 1].mean(axis=1)
    return {
        "nodes": nodes.tolist(), "cells": cells.tolist(),
        "T": t.tolist(), "twice": (2 * t + 1).tolist(),
        "E": e.tolist(), "mag": np.sqrt((e ** 2).sum(axis=1)).tolist(),
        "mix": (e[:, 0] * mid[:, 0] + mid[:, 1]).tolist(),
        "p_re": p.real.tolist(), "p_im": p.imag.tolist(),
        "cre": (p.real * x - p.imag).tolist(), "cim": (p.imag + y).tolist(),
    }


def interp(size):
    nodes, cells = unit_square_triangles(size)
    rng = np.random.default_rng(11)
    targets = rng.uniform(0.05, 0.95, (5, 2))
    targets[1] = [1.7, 0.4]
    x, y = targets[:, 0], targets[:, 1]
    re = np.stack([1 + x, 2 * x - y, 3 * y], axis=1)
    im = np.stack([x, 0 * x, -y], axis=1)
    return {"nodes": nodes.tolist(), "cells": cells.tolist(), "targets": targets.tolist(),
            "want_re": re.tolist(), "want_im": im.tolist()}


def main(argv):
    if argv[1] == "l2":
        data, out = l2(int(argv[2]), float(argv[3])), argv[4]
    elif argv[1] == "func":
        data, out = func(float(argv[2])), argv[3]
    else:
        data, out = interp(float(argv[2])), argv[3]
    with open(out, "w") as f:
        json.dump(data, f)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
