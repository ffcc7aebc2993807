#!/usr/bin/python3
"""numpy's best approximation in Q_p of a random polynomial of total degree
p + 2 on the rectangle [x0, x1] x [y0, y1], in the discrete L2 norm of the
tensor Gauss-Legendre rule of n points per direction.

usage: qp_best_approximation.py out.txt p n x0 x1 y0 y1 seed

Writes "expr <muParser expression of the polynomial>", "points K" and K
lines "x y value": random points of the rectangle with the value of the
best approximation there (weighted least squares over the Gauss points in
a tensor Legendre basis)."""
import sys

import numpy as np
from numpy.polynomial import legendre

out, p, n = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
x0, x1, y0, y1 = map(float, sys.argv[4:8])
rng = np.random.default_rng(int(sys.argv[8]))

degree = p + 2
terms = [(i, j, rng.uniform(-1, 1)) for i in range(degree + 1) for j in range(degree + 1 - i)]


def f(x, y):
    return sum(c * x**i * y**j for i, j, c in terms)


def to_global(u, a, b):
    return a + (u + 1) * (b - a) / 2


def basis(u, v):
    """Tensor Legendre polynomials P_a(u) P_b(v), a, b <= p, one column each."""
    pu = legendre.legvander(u, p)
    pv = legendre.legvander(v, p)
    return np.einsum("ka,kb->kab", pu, pv).reshape(len(u), -1)


g, w = legendre.leggauss(n)
u, v = [a.ravel() for a in np.meshgrid(g, g, indexing="ij")]
weight = np.sqrt(np.outer(w, w).ravel())
coeffs, *_ = np.linalg.lstsq(basis(u, v) * weight[:, None], f(to_global(u, x0, x1), to_global(v, y0, y1)) * weight,
                             rcond=None)

su, sv = rng.uniform(-1, 1, 12), rng.uniform(-1, 1, 12)
values = basis(su, sv) @ coeffs
with open(out, "w") as file:
    file.write("expr " + "+".join("(%.17g)*x^%d*y^%d" % (c, i, j) for i, j, c in terms) + "\n")
    file.write("points %d\n" % len(su))
    for a, b, val in zip(to_global(su, x0, x1), to_global(sv, y0, y1), values):
        file.write("%.17g %.17g %.17g\n" % (a, b, val))
