#!/usr/bin/python3
"""scipy counterparts of bench_Sparse, printed as `key: value` lines:
A @ x of the 3-D 7-point Laplacians (n = 52 and 112, real and complex) and the
COO -> CSR conversion of the couplings of the same 6 k^3 Kuhn tetrahedra."""
import itertools
import time

import numpy as np
import scipy.sparse as sp


def laplacian(n):
    one = sp.diags([-1.0, 2.0, -1.0], [-1, 0, 1], shape=(n, n))
    eye = sp.identity(n)
    a = sp.kron(sp.kron(one, eye), eye) + sp.kron(sp.kron(eye, one), eye) + sp.kron(sp.kron(eye, eye), one)
    a = sp.csr_matrix(a)
    a.sort_indices()
    return a


def best(f, reps):
    times = []
    for _ in range(reps):
        t = time.perf_counter()
        f()
        times.append(time.perf_counter() - t)
    return min(times), sorted(times)[len(times) // 2]


def tetrahedra(k):
    m = k + 1
    i, j, l = np.meshgrid(np.arange(k), np.arange(k), np.arange(k), indexing="ij")
    base = np.stack([i.ravel(), j.ravel(), l.ravel()], axis=1)
    tets = []
    for order in itertools.permutations(range(3)):
        at = base.copy()
        corners = [at.copy()]
        for axis in order:
            at[:, axis] += 1
            corners.append(at.copy())
        tets.append(np.stack([(c[:, 0] * m + c[:, 1]) * m + c[:, 2] for c in corners], axis=1))
    # the same element order as the C++ loop: cell by cell, then the six orders
    return np.stack(tets, axis=1).reshape(-1, 4), m ** 3


for n in (52, 112):
    a = laplacian(n)
    z = sp.csr_matrix((a.data * (1 + 0.5j), a.indices, a.indptr), shape=a.shape)
    x = np.ones(a.shape[1])
    zx = np.ones(a.shape[1], dtype=np.complex128)
    reps = 50 if n == 52 else 10
    for name, m, v in (("real", a, x), ("complex", z, zx)):
        low, med = best(lambda: m @ v, reps)
        print(f"scipy_mult_{name}_nnz{a.nnz}_ms: {med * 1e3:.4f}")

tets, nodes = tetrahedra(55)
rows = np.repeat(tets, 4, axis=1).ravel()
cols = np.tile(tets, (1, 4)).ravel()
ones = np.ones(rows.size)


def coo_to_csr():
    c = sp.coo_matrix((ones, (rows, cols)), shape=(nodes, nodes)).tocsr()
    c.sum_duplicates()
    return c


def with_arrays():
    r = np.repeat(tets, 4, axis=1).ravel()
    c = np.tile(tets, (1, 4)).ravel()
    m = sp.coo_matrix((np.ones(r.size), (r, c)), shape=(nodes, nodes)).tocsr()
    m.sum_duplicates()
    return m


low, med = best(coo_to_csr, 3)
print(f"scipy_coo_to_csr_elements{len(tets)}_ms: {med * 1e3:.1f}")
low, med = best(with_arrays, 3)
print(f"scipy_pairs_and_coo_to_csr_ms: {med * 1e3:.1f}")
print(f"scipy_graph_nnz: {coo_to_csr().nnz}")
