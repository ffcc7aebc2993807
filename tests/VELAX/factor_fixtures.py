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

# The 3-D Laplacian on a 10^3 grid in a geometric nested-dissection order
# (separator planes last), so that the complete factor has wide supernodes
# that update one another, and a complex symmetric shift of it
# K - 2 M + 0.5i M. For both: NAME.mtx, _b.bin, _x.bin (spsolve) and
# _fac.bin, the entries of F = D + L^T of splu with the natural ordering and
# the diagonal as pivot (checked: no row or column exchanged) as float64
# records (row, column, value; complex: real and imaginary part).
def nested_dissection(k):
    order = []

    def split(lo, hi):
        sizes = [h - l for l, h in zip(lo, hi)]
        if max(sizes) <= 2:
            order.extend(np.ravel_multi_index(np.mgrid[lo[0]:hi[0], lo[1]:hi[1], lo[2]:hi[2]].reshape(3, -1),
                                              (k, k, k)))
            return
        axis = int(np.argmax(sizes))
        mid = (lo[axis] + hi[axis]) // 2
        left_hi, right_lo, plane_lo, plane_hi = list(hi), list(lo), list(lo), list(hi)
        left_hi[axis], right_lo[axis] = mid, mid + 1
        plane_lo[axis], plane_hi[axis] = mid, mid + 1
        split(lo, left_hi)
        split(right_lo, hi)
        split(plane_lo, plane_hi)

    split([0, 0, 0], [k, k, k])
    assert sorted(order) == list(range(k ** 3))
    return np.array(order)


k = 10
K3 = (sp.kron(lap2d(k), sp.identity(k)) + sp.kron(sp.identity(k * k), lap1d(k))).tocsr()
nd = nested_dissection(k)
K3 = K3[nd][:, nd].tocsr()
M3 = (sp.identity(k ** 3) + 0.1 * (abs(K3) - sp.diags(K3.diagonal()))).tocsr()
rng = np.random.default_rng(41)
for name, A in (("cubend", K3), ("cubendc", (K3 - 2.0 * M3 + 0.5j * M3).tocsr())):
    cplx = np.iscomplexobj(A.data)
    b = rng.standard_normal(k ** 3) + (1j * rng.standard_normal(k ** 3) if cplx else 0)
    scipy.io.mmwrite(os.path.join(out, name + ".mtx"), A, symmetry="general")
    lu = spla.splu(A.tocsc(), permc_spec="NATURAL", diag_pivot_thresh=0.0, options={"SymmetricMode": True})
    assert (lu.perm_r == np.arange(k ** 3)).all() and (lu.perm_c == np.arange(k ** 3)).all()
    U = lu.U.tocoo()
    d = lu.U.diagonal()
    values = np.where(U.row == U.col, U.data, U.data / d[U.row])
    records = [U.row.astype(float), U.col.astype(float)]
    records += [values.real, values.imag] if cplx else [values]
    np.column_stack(records).astype("<f8").tofile(os.path.join(out, name + "_fac.bin"))
    for suffix, v in (("_b", b), ("_x", spla.spsolve(A.tocsc(), b))):
        if cplx:
            v = np.column_stack([v.real, v.imag]).ravel()
        v.astype("<f8").tofile(os.path.join(out, name + suffix + ".bin"))

# The same cube with an unsymmetric pattern (the lower partners of a random
# third of the couplings removed) and a complex variant with 0.5i on the
# diagonal, for the LU. NAME_L.bin and NAME_U.bin hold the entries of
# splu's L (below the diagonal) and U (with it), natural ordering, the
# diagonal as pivot, as records like _fac.bin.
drop = sp.triu(K3, 1).tocoo()
keep = rng.random(drop.nnz) > 1 / 3
removed = sp.coo_matrix((drop.data[~keep], (drop.col[~keep], drop.row[~keep])), shape=K3.shape)
KU = (K3 - removed).tocsr()
KU.eliminate_zeros()
for name, A in (("cubendu", KU), ("cubenduc", (KU + 0.5j * sp.identity(k ** 3)).tocsr())):
    cplx = np.iscomplexobj(A.data)
    b = rng.standard_normal(k ** 3) + (1j * rng.standard_normal(k ** 3) if cplx else 0)
    scipy.io.mmwrite(os.path.join(out, name + ".mtx"), A, symmetry="general")
    lu = spla.splu(A.tocsc(), permc_spec="NATURAL", diag_pivot_thresh=0.0, options={"SymmetricMode": True})
    assert (lu.perm_r == np.arange(k ** 3)).all() and (lu.perm_c == np.arange(k ** 3)).all()
    for suffix, F in (("_L", sp.tril(lu.L, -1).tocoo()), ("_U", lu.U.tocoo())):
        records = [F.row.astype(float), F.col.astype(float)]
        records += [F.data.real, F.data.imag] if cplx else [F.data]
        np.column_stack(records).astype("<f8").tofile(os.path.join(out, name + suffix + ".bin"))
    for suffix, v in (("_b", b), ("_x", spla.spsolve(A.tocsc(), b))):
        if cplx:
            v = np.column_stack([v.real, v.imag]).ravel()
        v.astype("<f8").tofile(os.path.join(out, name + suffix + ".bin"))
