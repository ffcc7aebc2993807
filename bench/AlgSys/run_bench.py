#!/usr/bin/python3
"""A million P1 tetrahedra (a structured cube, six per cell) through the
algebraic system against scipy's COO -> CSR of the same triplets, in one run.

usage: run_bench.py path/to/bench_AlgSys [cells per edge]
writes into a temporary folder; prints key: value lines and the ratio."""
import math
import subprocess
import sys
import tempfile
import time

import numpy as np
import scipy.sparse as sp


def cube(k):
    """Nodes and the Kuhn split of every cell of a k x k x k grid."""
    n = k + 1
    g = np.arange(n ** 3).reshape(n, n, n)
    corner = [g[i:i + k, j:j + k, l:l + k].ravel() for i in (0, 1) for j in (0, 1) for l in (0, 1)]
    c = np.stack(corner, axis=1)  # index 4 i + 2 j + l
    paths = [(0, 1, 3, 7), (0, 1, 5, 7), (0, 2, 3, 7), (0, 2, 6, 7), (0, 4, 5, 7), (0, 4, 6, 7)]
    tets = np.concatenate([c[:, list(p)] for p in paths])
    x = np.stack(np.meshgrid(*(np.linspace(0, 1, n),) * 3, indexing="ij"), axis=-1).reshape(-1, 3)
    return x, tets.astype(np.int32)


def stiffness(x, tets):
    p = x[tets]
    j = np.transpose(p[:, 1:] - p[:, :1], (0, 2, 1))
    inv = np.linalg.inv(j)
    grads = np.concatenate([-inv.sum(axis=1, keepdims=True), inv], axis=1)
    vol = np.abs(np.linalg.det(j)) / 6
    return vol[:, None, None] * grads @ np.transpose(grads, (0, 2, 1))


def main():
    binary = sys.argv[1]
    k = int(sys.argv[2]) if len(sys.argv) > 2 else 55
    x, tets = cube(k)
    emat = stiffness(x, tets)
    with tempfile.TemporaryDirectory() as tmp:
        np.array([len(x), len(tets)], dtype=np.int64).tofile(f"{tmp}/size.i64")
        tets.tofile(f"{tmp}/tets.i32")
        emat.astype(np.float64).tofile(f"{tmp}/emat.f64")
        rows = np.repeat(tets, 4, axis=1).ravel()
        cols = np.tile(tets, (1, 4)).ravel()
        best = 1e300
        for _ in range(3):
            start = time.perf_counter()
            a = sp.coo_matrix((emat.ravel(), (rows, cols)), shape=(len(x), len(x))).tocsr()
            best = min(best, time.perf_counter() - start)
        out = subprocess.run([binary, tmp], check=True, capture_output=True, text=True).stdout
    print(out, end="")
    ours = dict(line.split(": ") for line in out.splitlines())
    print(f"scipy_nnz: {a.nnz}")
    diag_sum = math.fsum(a.diagonal())
    print(f"scipy_diag_sum: {diag_sum:.12e}")
    print(f"scipy_coo_to_csr_s: {best:.4f}")
    print(f"ratio_total_over_scipy: {float(ours['total_s']) / best:.2f}")
    if int(ours["nnz"]) != a.nnz or abs(float(ours["diag_sum"]) / diag_sum - 1) > 1e-12:
        sys.exit("the matrices differ")


if __name__ == "__main__":
    main()
