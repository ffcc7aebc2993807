#!/usr/bin/python3
"""Span checks of hierarchical elements against Basix.

h1 FILE: per shape and order p the values of the hierarchical functions at
  points have full rank (= the count) and span the same space as Basix's
  Lagrange element of degree p; the polynomial forms evaluate to the values
  and their degrees per direction (sympy) equal the degree matrix.
hcurl FILE: per case the functions span, or lie inside with full rank, the
  Basix Nedelec space named by the case (family "none": full rank only).
Our reference cells map onto Basix's: [-1, 1] directions by x -> (x + 1) / 2,
simplex directions unchanged.
"""
import json
import sys

import basix
import numpy as np
import sympy as sp

CELLS = {"pyra": basix.CellType.pyramid, "line": basix.CellType.interval, "tria": basix.CellType.triangle, "quad": basix.CellType.quadrilateral,
         "tet": basix.CellType.tetrahedron, "wedge": basix.CellType.prism, "hex": basix.CellType.hexahedron}
# Which local directions run over [-1, 1].
SYMMETRIC = {"pyra": [], "line": [0], "tria": [], "quad": [0, 1], "tet": [], "wedge": [2], "hex": [0, 1, 2]}


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def to_basix(shape, pts):
    pts = np.array(pts, dtype=float)
    q = pts.copy()
    for d in SYMMETRIC[shape]:
        q[:, d] = (pts[:, d] + 1.0) / 2.0
    return q


def rank(m):
    return np.linalg.matrix_rank(m, tol=1e-9 * max(1.0, np.abs(m).max()))


def check_h1(data):
    for c in data["cases"]:
        shape, p = c["shape"], c["p"]
        V = np.array(c["values"])  # points x functions
        n = V.shape[1]
        if n != c["count"]:
            fail("%s p = %d: %d columns, count %d" % (shape, p, n, c["count"]))
        lag = basix.create_element(basix.ElementFamily.P, CELLS[shape], p, basix.LagrangeVariant.equispaced)
        B = lag.tabulate(0, to_basix(shape, c["points"]))[0, :, :, 0]
        if lag.dim != n:
            fail("%s p = %d: %d functions, Lagrange has %d" % (shape, p, n, lag.dim))
        r, rj = rank(V), rank(np.hstack([V, B]))
        if r != n or rj != n:
            fail("%s p = %d: rank %d, joined rank %d, count %d" % (shape, p, r, rj, n))
        if "polys" in c:
            D = len(c["points"][0])
            xs = sp.symbols("x0:%d" % D)
            P = np.array(c["points"])
            for i, terms in enumerate(c["polys"]):
                vals = np.zeros(len(P))
                expr = sp.Integer(0)
                for t in terms:
                    vals += t[-1] * np.prod(P ** np.array(t[:-1]), axis=1)
                    if abs(t[-1]) >= 1e-12:
                        expr += sp.Float(t[-1]) * sp.prod([x ** k for x, k in zip(xs, t[:-1])])
                if np.abs(vals - V[:, i]).max() > 1e-10:
                    fail("%s p = %d: polynomial of function %d differs from its values" % (shape, p, i))
                poly = sp.Poly(expr, *xs) if expr != 0 else None
                deg = [poly.degree(x) if poly is not None else 0 for x in xs]
                deg = [max(d, 0) for d in deg]
                if deg != c["degrees"][i]:
                    fail("%s p = %d: function %d has degrees %s, matrix %s" % (shape, p, i, deg, c["degrees"][i]))
    print("h1: %d cases" % len(data["cases"]))


FAMILIES = {"N1E": basix.ElementFamily.N1E, "N2E": basix.ElementFamily.N2E}


def check_hcurl(data):
    for c in data["cases"]:
        shape, fam, deg, want = c["shape"], c["family"], c["degree"], c["relation"]
        F = np.array(c["functions"])  # points x functions x local directions
        npts, n, dim = F.shape
        # Local vectors to Basix's frame: a covariant field scales by the
        # derivative of our coordinate by Basix's, 2 in [-1, 1] directions.
        scale = np.ones(dim)
        for d in SYMMETRIC[shape]:
            scale[d] = 2.0
        F = F * scale
        Fm = F.transpose(0, 2, 1).reshape(npts * dim, n)
        if fam == "none":  # no Basix space for this cell: linear independence only
            if rank(Fm) != n:
                fail("%s %s: rank %d of %d functions" % (shape, c["name"], rank(Fm), n))
            continue
        el = basix.create_element(FAMILIES[fam], CELLS[shape], deg, basix.LagrangeVariant.legendre)
        B = el.tabulate(0, to_basix(shape, c["points"]))[0]  # points x dofs x dim
        Bm = B.transpose(0, 2, 1).reshape(npts * dim, el.dim)
        r, rj = rank(Fm), rank(np.hstack([Fm, Bm]))
        if r != n:
            fail("%s %s: rank %d of %d functions" % (shape, c["name"], r, n))
        if rj != el.dim:
            fail("%s %s: joined rank %d, %s(%d) has dimension %d" % (shape, c["name"], rj, fam, deg, el.dim))
        if want == "equal" and n != el.dim:
            fail("%s %s: %d functions, %s(%d) has %d" % (shape, c["name"], n, fam, deg, el.dim))
    print("hcurl: %d cases" % len(data["cases"]))


if __name__ == "__main__":
    mode, path = sys.argv[1], sys.argv[2]
    with open(path) as f:
        data = json.load(f)
    {"h1": check_h1, "hcurl": check_hcurl}[mode](data)
