"""Textbook element matrices for the BBInt tests, from the global node
coordinates alone: P1 and P2 triangles and P1 tetrahedra by exact
integration of barycentric monomials, Q1 quadrilaterals by a 4 x 4
Gauss-Legendre rule on the bilinear map (exact for the polynomial
integrands the test chooses). Usage: bbint_reference.py case.json"""
import json
import math
import sys

import numpy as np


def barycentric_gradients(X):
    """Gradients of the barycentric coordinates of a simplex (rows) and its measure."""
    d = X.shape[1]
    T = np.hstack([np.ones((d + 1, 1)), X])
    inv = np.linalg.inv(T)
    measure = abs(np.linalg.det(T)) / math.factorial(d)
    return inv[1:, :].T, measure


def simplex_integral(powers, measure):
    """Exact integral of prod lambda_i^p_i over a simplex."""
    d = len(powers) - 1
    num = math.factorial(d) * np.prod([math.factorial(p) for p in powers])
    return measure * num / math.factorial(sum(powers) + d)


def p1_simplex(X):
    G, vol = barycentric_gradients(X)
    n = X.shape[0]
    mass = np.array([[simplex_integral([2 if k == i else 0 for k in range(n)], vol) if i == j else
                      simplex_integral([1 if k in (i, j) else 0 for k in range(n)], vol)
                      for j in range(n)] for i in range(n)])
    return mass, vol * G @ G.T


def p2_triangle(X):
    """Vertices first; each mid node is matched to its edge by position."""
    V = X[:3]
    G, area = barycentric_gradients(V)
    funcs = []  # each: list of (coef, powers) for the value; gradient as list of (coef, powers, grad vector)
    for i in range(3):
        e = [0, 0, 0]
        e[i] = 2
        f = [0, 0, 0]
        f[i] = 1
        funcs.append(([(2.0, tuple(e)), (-1.0, tuple(f))],
                      [(4.0, tuple(f), G[i]), (-1.0, (0, 0, 0), G[i])]))
    for m in range(3, 6):
        pair = [(i, j) for i in range(3) for j in range(i + 1, 3)
                if np.allclose((V[i] + V[j]) / 2, X[m], atol=1e-12)]
        if len(pair) != 1:
            raise SystemExit("mid node %d lies on no edge midpoint" % m)
        i, j = pair[0]
        p = [0, 0, 0]
        p[i] += 1
        p[j] += 1
        pi = [0, 0, 0]
        pi[i] = 1
        pj = [0, 0, 0]
        pj[j] = 1
        funcs.append(([(4.0, tuple(p))], [(4.0, tuple(pj), G[i]), (4.0, tuple(pi), G[j])]))
    mass = np.zeros((6, 6))
    stiff = np.zeros((6, 6))
    for a in range(6):
        for b in range(6):
            for ca, pa in funcs[a][0]:
                for cb, pb in funcs[b][0]:
                    mass[a, b] += ca * cb * simplex_integral(np.add(pa, pb), area)
            for ca, pa, ga in funcs[a][1]:
                for cb, pb, gb in funcs[b][1]:
                    stiff[a, b] += ca * cb * np.dot(ga, gb) * simplex_integral(np.add(pa, pb), area)
    return mass, stiff


def q1_quadrilateral(X):
    corners = np.array([[-1, -1], [1, -1], [1, 1], [-1, 1]], dtype=float)
    xg, wg = np.polynomial.legendre.leggauss(4)
    mass = np.zeros((4, 4))
    stiff = np.zeros((4, 4))
    for xi, wi in zip(xg, wg):
        for eta, wj in zip(xg, wg):
            N = 0.25 * (1 + corners[:, 0] * xi) * (1 + corners[:, 1] * eta)
            dN = np.stack([0.25 * corners[:, 0] * (1 + corners[:, 1] * eta),
                           0.25 * corners[:, 1] * (1 + corners[:, 0] * xi)], axis=1)
            J = X.T @ dN
            det = np.linalg.det(J)
            grad = dN @ np.linalg.inv(J)
            mass += wi * wj * det * np.outer(N, N)
            stiff += wi * wj * det * grad @ grad.T
    return mass, stiff


REFERENCE = {"TRIA3": p1_simplex, "TET4": p1_simplex, "TRIA6": p2_triangle, "QUAD4": q1_quadrilateral}


def main():
    data = json.load(open(sys.argv[1]))
    failures = []
    for case in data["cases"]:
        X = np.array(case["nodes"])[:, :case["dim"]]
        mass, stiff = REFERENCE[case["type"]](X)
        for name, ref in (("mass", mass), ("stiffness", stiff)):
            if name not in case:
                continue
            got = np.array(case[name])
            if got.shape != ref.shape:
                failures.append("%s %s: shape %s, expected %s" % (case["type"], name, got.shape, ref.shape))
                continue
            err = np.abs(got - ref).max() / np.abs(ref).max()
            if err > 1e-12:
                failures.append("%s %s: relative error %.3g\ngot\n%s\nexpected\n%s" % (case["type"], name, err, got, ref))
    if failures:
        print("\n".join(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
