"""Two coupled 2-D Laplacians as a 2 x 2 block system, with scipy's solution.

Usage: sbm_fixtures.py OUTDIR

Writes A11.mtx, A12.mtx, A21.mtx, A22.mtx (MatrixMarket, general), b1.bin,
b2.bin (the right-hand side per block) and x1.bin, x2.bin (spsolve of the
assembled matrix per block) as little-endian float64. The coupling keeps the
assembled matrix symmetric positive definite.
"""
import os
import sys

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np
import scipy.io
import scipy.sparse as sp
import scipy.sparse.linalg as spla

out = sys.argv[1]
rng = np.random.default_rng(103)


def lap2d(n):
    t = sp.diags([-np.ones(n - 1), 2 * np.ones(n), -np.ones(n - 1)], [-1, 0, 1])
    i = sp.identity(n)
    return (sp.kron(t, i) + sp.kron(i, t)).tocsr()


A11 = (lap2d(10) + sp.identity(100)).tocsr()
A22 = (2 * lap2d(8) + sp.identity(64)).tocsr()
rows = rng.permutation(100)[:64]
A12 = sp.csr_matrix((-0.3 * np.ones(64), (rows, np.arange(64))), shape=(100, 64))
A21 = A12.T.tocsr()
A = sp.bmat([[A11, A12], [A21, A22]]).tocsc()
b = rng.standard_normal(164)
x = spla.spsolve(A, b)
for name, M in (("A11", A11), ("A12", A12), ("A21", A21), ("A22", A22)):
    scipy.io.mmwrite(os.path.join(out, name + ".mtx"), M, symmetry="general")
for name, v in (("b1", b[:100]), ("b2", b[100:]), ("x1", x[:100]), ("x2", x[100:])):
    np.asarray(v).astype("<f8").tofile(os.path.join(out, name + ".bin"))
