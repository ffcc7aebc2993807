"""References for the incomplete and complete LDL^T and the LU factorisations.

Usage: factor_fixtures.py OUTDIR

lap32.mtx is the 5-point Laplacian on a 32 x 32 grid. For every level k in
0, 1, 2, ildlk{k}_rowptr.bin, _colind.bin (as float64) and _values.bin, _diag.bin
(float64) hold the level-of-fill incomplete factor U = L^T, D of a plain
transcription of the row-by-row algorithm: row i is eliminated with every
earlier row holding (k, i) and further entries, in ascending k, a fill entry
getting the two levels plus 1, entries above the level dropped.
lap9.mtx (9-point stencil on 24 x 24) with lap9_b.bin and its spsolve
solution lap9_x.bin has the size of the 5-point case of solver_fixtures.py
and another pattern. randdd and randddc (complex) are random diagonally
dominant non-symmetric systems with _b.bin and spsolve's _x.bin.
"""
import os
import sys

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np
import scipy.io
import scipy.sparse as sp
import scipy.sparse.linalg as spla

out = sys.argv[1]


def lap1d(n):
    return sp.diags([-np.ones(n - 1), 2 * np.ones(n), -np.ones(n - 1)], [-1, 0, 1])


def lap2d(n):
    i = sp.identity(n)
    return (sp.kron(lap1d(n), i) + sp.kron(i, lap1d(n))).tocsr()


def ildlk(A, level):
    A = sp.csr_matrix(A)
    n = A.shape[0]
    d = A.diagonal().astype(float).copy()
    rows = []  # per row: sorted columns, values (after division), levels
    waiting = [[] for _ in range(n)]  # rows whose next unused entry lies in column i
    for i in range(n):
        start, end = A.indptr[i], A.indptr[i + 1]
        row = {}
        for p in range(start, end):
            j = A.indices[p]
            if j > i:
                row[j] = [A.data[p], 0]
        for k in sorted(waiting[i]):
            cols, vals, levs, c = rows[k]
            f = d[k] * vals[c]
            for c2 in range(c + 1, len(cols)):
                j = cols[c2]
                lev = levs[c] + levs[c2] + 1
                if j in row:
                    row[j][0] -= vals[c2] * f
                    row[j][1] = min(row[j][1], lev)
                else:
                    row[j] = [-f * vals[c2], lev]
            rows[k][3] = c + 1
            if c + 2 < len(cols):
                waiting[cols[c + 1]].append(k)
        cols, vals, levs = [], [], []
        for j in sorted(row):
            if row[j][1] > level:
                continue
            u = row[j][0] / d[i]
            cols.append(j)
            vals.append(u)
            levs.append(row[j][1])
            d[j] -= u * d[i] * u
        rows.append([cols, vals, levs, 0])
        if len(cols) >= 2:
            waiting[cols[0]].append(i)
    rowptr = np.cumsum([0] + [len(r[0]) for r in rows])
    colind = np.concatenate([r[0] for r in rows]) if rowptr[-1] else np.zeros(0)
    values = np.concatenate([r[1] for r in rows]) if rowptr[-1] else np.zeros(0)
    return rowptr, colind, values, d


L32 = lap2d(32)
scipy.io.mmwrite(os.path.join(out, "lap32.mtx"), L32, symmetry="general")
for level in (0, 1, 2):
    rowptr, colind, values, d = ildlk(L32, level)
    base = os.path.join(out, "ildlk%d" % level)
    np.asarray(rowptr, dtype="<f8").tofile(base + "_rowptr.bin")
    np.asarray(colind, dtype="<f8").tofile(base + "_colind.bin")
    np.asarray(values, dtype="<f8").tofile(base + "_values.bin")
    np.asarray(d, dtype="<f8").tofile(base + "_diag.bin")

# 9-point stencil: 8 on the diagonal, -1 to the eight neighbours.
n = 24
I = sp.identity(n)
T = sp.diags([np.ones(n - 1), np.ones(n), np.ones(n - 1)], [-1, 0, 1])
L9 = (9 * sp.identity(n * n) - sp.kron(T, T)).tocsr()
b = np.random.default_rng(31).standard_normal(n * n)
scipy.io.mmwrite(os.path.join(out, "lap9.mtx"), L9, symmetry="general")
b.astype("<f8").tofile(os.path.join(out, "lap9_b.bin"))
spla.spsolve(L9.tocsc(), b).astype("<f8").tofile(os.path.join(out, "lap9_x.bin"))

# Random sparse diagonally dominant non-symmetric systems, real and complex.
rng = np.random.default_rng(37)
m = 300
for name, cplx in (("randdd", False), ("randddc", True)):
    R = sp.random(m, m, density=0.02, random_state=rng, format="csr")
    if cplx:
        R = R + 1j * sp.random(m, m, density=0.02, random_state=rng, format="csr")
    dominance = np.asarray(abs(R).sum(axis=1)).ravel() + 1.0
    A = (R + sp.diags(dominance)).tocsr()
    b = rng.standard_normal(m) + (1j * rng.standard_normal(m) if cplx else 0)
    x = spla.spsolve(A.tocsc(), b)
    scipy.io.mmwrite(os.path.join(out, name + ".mtx"), A, symmetry="general")
    for suffix, v in (("_b", b), ("_x", x)):
        v = np.asarray(v)
        if cplx:
            v = np.column_stack([v.real, v.imag]).ravel()
        v.astype("<f8").tofile(os.path.join(out, name + suffix + ".bin"))
