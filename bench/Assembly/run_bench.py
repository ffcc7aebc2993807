#!/usr/bin/python3
"""Poisson stiffness on about a million elements (P1 and P2 triangles of the
unit square, P1 tetrahedra of the unit cube) through the assembly driver
against numpy-vectorised element matrices and scipy's COO -> CSR, in one run.

usage: run_bench.py path/to/bench_Assembly [threads ...]
The driver runs once per thread count (default: 1 and the core count); both
sides build the same matrix (non-zeros and diagonal sum are compared).
Prints key: value lines and the ratios."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import scipy.sparse as sp

_spec = importlib.util.spec_from_file_location(
    "algsys_bench", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "AlgSys", "run_bench.py"))
algsys_bench = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(algsys_bench)


def square(k, order):
    """Nodes and triangles (two per cell) of a k x k grid of the unit square;
    second order adds the edge midpoints (nodes 3, 4, 5: edges 01, 12, 20)."""
    m = order * k + 1
    g = np.arange(m * m).reshape(m, m)
    s = order
    i, j = np.meshgrid(np.arange(k) * s, np.arange(k) * s, indexing="ij")
    i, j = i.ravel(), j.ravel()
    a, b, c, d = g[i, j], g[i + s, j], g[i + s, j + s], g[i, j + s]
    if order == 1:
        tris = np.concatenate([np.stack([a, b, c], 1), np.stack([a, c, d], 1)])
    else:
        h = 1
        ab, bc, ca = g[i + h, j], g[i + s, j + h], g[i + h, j + h]
        cd, da = g[i + h, j + s], g[i, j + h]
        tris = np.concatenate([np.stack([a, b, c, ab, bc, ca], 1), np.stack([a, c, d, ca, cd, da], 1)])
    t = np.linspace(0, 1, m)
    x = np.stack(np.meshgrid(t, t, indexing="ij"), axis=-1).reshape(-1, 2)
    return x, tris.astype(np.int32)


def oriented_cube(k):
    x, tets = algsys_bench.cube(k)
    p = x[tets]
    det = np.linalg.det(np.transpose(p[:, 1:] - p[:, :1], (0, 2, 1)))
    tets[det < 0, 1], tets[det < 0, 2] = tets[det < 0, 2].copy(), tets[det < 0, 1].copy()
    return x, tets


def p1_stiffness(x, elems):
    p = x[elems]
    dim = x.shape[1]
    j = np.transpose(p[:, 1:] - p[:, :1], (0, 2, 1))
    inv = np.linalg.inv(j)
    grads = np.concatenate([-inv.sum(axis=1, keepdims=True), inv], axis=1)
    vol = np.abs(np.linalg.det(j)) / (2 if dim == 2 else 6)
    return vol[:, None, None] * grads @ np.transpose(grads, (0, 2, 1))


def p2_stiffness(x, tris):
    p = x[tris[:, :3]]
    j = np.transpose(p[:, 1:] - p[:, :1], (0, 2, 1))
    inv = np.linalg.inv(j)
    gl = np.concatenate([-inv.sum(axis=1, keepdims=True), inv], axis=1)  # grad lambda_i: (ne, 3, 2)
    area = np.abs(np.linalg.det(j)) / 2
    k = np.zeros((len(tris), 6, 6))
    edges = [(0, 1), (1, 2), (2, 0)]
    for lam in ([0.5, 0.5, 0.0], [0.0, 0.5, 0.5], [0.5, 0.0, 0.5]):  # exact for degree 2
        g = [(4 * lam[i] - 1) * gl[:, i] for i in range(3)]
        g += [4 * (lam[a] * gl[:, b] + lam[b] * gl[:, a]) for a, b in edges]
        g = np.stack(g, axis=1)
        k += (area / 3)[:, None, None] * g @ np.transpose(g, (0, 2, 1))
    return k


def reference(x, elems, element_matrices):
    """Element matrices and COO -> CSR, best of three."""
    best, a = 1e300, None
    nb = elems.shape[1]
    for _ in range(3):
        start = time.perf_counter()
        emat = element_matrices(x, elems)
        rows = np.repeat(elems, nb, axis=1).ravel()
        cols = np.tile(elems, (1, nb)).ravel()
        a = sp.coo_matrix((emat.ravel(), (rows, cols)), shape=(len(x), len(x))).tocsr()
        best = min(best, time.perf_counter() - start)
    return a, best


def main():
    binary = sys.argv[1]
    threads = [int(t) for t in sys.argv[2:]] or [1, os.cpu_count()]
    cases = [("tria3", lambda: square(707, 1), p1_stiffness), ("tria6", lambda: square(707, 2), p2_stiffness),
             ("tet4", lambda: oriented_cube(55), p1_stiffness)]
    status = 0
    for kind, mesh, element_matrices in cases:
        x, elems = mesh()
        a, seconds = reference(x, elems, element_matrices)
        print(f"case: {kind}\nelements: {len(elems)}\nscipy_nnz: {a.nnz}\nnumpy_scipy_s: {seconds:.4f}")
        with tempfile.TemporaryDirectory() as tmp:
            np.pad(x, ((0, 0), (0, 3 - x.shape[1]))).astype(np.float64).tofile(f"{tmp}/nodes.f64")
            (elems + 1).astype(np.int32).tofile(f"{tmp}/elems.i32")
            for t in threads:
                env = dict(os.environ, OMP_NUM_THREADS=str(t))
                out = subprocess.run([binary, tmp, kind, str(t)], check=True, capture_output=True, text=True,
                                     env=env).stdout
                ours = dict(line.split(": ") for line in out.splitlines())
                for key in ("graph_s", "finalise_s", "create_s", "assemble_s", "total_s"):
                    print(f"threads_{t}_{key}: {ours[key]}")
                print(f"threads_{t}_ratio_over_numpy_scipy: {float(ours['total_s']) / seconds:.2f}")
                diag = a.diagonal().sum()
                if int(ours["nnz"]) != a.nnz or abs(float(ours["diag_sum"]) / diag - 1) > 1e-10:
                    print(f"mismatch: nnz {ours['nnz']} diag {ours['diag_sum']} against {a.nnz} {diag:.12e}")
                    status = 1
    sys.exit(status)


if __name__ == "__main__":
    main()
