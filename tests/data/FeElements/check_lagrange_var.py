#!/usr/bin/python3
"""Checks of the variable-order Lagrange elements against Basix.

values FILE: per case (shape, order p) the element's node coordinates,
  values and local derivatives at points; Basix's Lagrange element of degree
  p (gll_warped) has the same nodes (matched one to one) and, in that match,
  the same values and derivatives to 1e-12.
monomial FILE: the coefficients equal inv(V).T of the Vandermonde matrix
  V(r, k) = prod_d x_r,d ** e_k,d built by numpy.
Our reference cells are [-1, 1]^d; Basix's are [0, 1]^d: X = (x + 1) / 2.
"""
import json
import sys

import basix
import numpy as np

CELLS = {"line": basix.CellType.interval, "quad": basix.CellType.quadrilateral, "hex": basix.CellType.hexahedron}


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def check_values(cases):
    for c in cases:
        shape, p = c["shape"], c["p"]
        dim = {"line": 1, "quad": 2, "hex": 3}[shape]
        el = basix.create_element(basix.ElementFamily.P, CELLS[shape], p, basix.LagrangeVariant.gll_warped)
        ours = np.array(c["nodes"])[:, :dim]
        theirs = 2.0 * np.asarray(el.points) - 1.0
        if ours.shape != theirs.shape:
            fail(f"{shape} p={p}: {ours.shape[0]} nodes, Basix has {theirs.shape[0]}")
        # match[i] = Basix dof at our node i
        dist = np.linalg.norm(ours[:, None, :] - theirs[None, :, :], axis=2)
        match = dist.argmin(axis=1)
        if dist[np.arange(len(match)), match].max() > 1e-12 or len(set(match)) != len(match):
            fail(f"{shape} p={p}: nodes differ from Basix's")
        pts = np.array(c["points"])[:, :dim]
        tab = el.tabulate(1, (pts + 1.0) / 2.0)[:, :, :, 0]  # derivative, point, dof
        vals = np.array(c["values"])
        derivs = np.array(c["derivs"])  # point, function, direction
        err = np.abs(vals - tab[0][:, match]).max()
        if err > 1e-12:
            fail(f"{shape} p={p}: values differ by {err}")
        for d in range(dim):
            # d/dx = d/dX * dX/dx, dX/dx = 1/2
            err = np.abs(derivs[:, :, d] - 0.5 * tab[1 + d][:, match]).max()
            if err > 1e-11 * max(1.0, np.abs(tab[1 + d]).max()):
                fail(f"{shape} p={p}: derivatives in direction {d} differ by {err}")


def check_monomial(c):
    x = np.array(c["nodes"])
    e = np.array(c["exponents"])
    V = np.prod(x[:, None, :] ** e[None, :, :], axis=2)
    ref = np.linalg.inv(V).T
    err = np.abs(np.array(c["coeffs"]) - ref).max()
    if err > 1e-9 * np.abs(ref).max():
        fail(f"monomial coefficients differ by {err}")


def main():
    mode, path = sys.argv[1], sys.argv[2]
    data = json.load(open(path))
    if mode == "values":
        check_values(data)
    elif mode == "monomial":
        check_monomial(data)
    else:
        fail("unknown mode " + mode)


if __name__ == "__main__":
    main()
