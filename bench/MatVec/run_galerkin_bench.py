#!/usr/bin/python3
"""Runs galerkin_bench, then scipy on the same matrices in the same run: the
Galerkin product P.T @ B @ P of the 7-point Laplacian with a 3x3x3
aggregation, and scipy.io.mmwrite of a Laplacian of about 10^7 entries.
Prints `key: value` lines with the ratios ours / scipy.
Usage: run_galerkin_bench.py build/release/bench/MatVec/galerkin_bench [n] [export n]"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import scipy.io
import scipy.sparse as sp

bench = sys.argv[1]
n = int(sys.argv[2]) if len(sys.argv) > 2 else 100
ne = int(sys.argv[3]) if len(sys.argv) > 3 else 113


def laplacian(n):
    one = sp.diags([-1, 2, -1], [-1, 0, 1], shape=(n, n))
    eye = sp.identity(n)
    lap = sp.kron(sp.kron(one, eye), eye) + sp.kron(sp.kron(eye, one), eye) + sp.kron(sp.kron(eye, eye), one)
    return sp.csr_matrix(lap)


def aggregation(n):
    c = (n + 2) // 3
    z, y, x = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    cols = ((z // 3) * c + y // 3) * c + x // 3
    return sp.csr_matrix((np.ones(n ** 3), cols.ravel(), np.arange(n ** 3 + 1)), shape=(n ** 3, c ** 3))


with tempfile.TemporaryDirectory() as tmp:
    out = subprocess.run([bench, str(n), str(ne), os.path.join(tmp, "ours.mtx")], check=True,
                         capture_output=True, text=True).stdout
    ours = dict(line.split(": ") for line in out.splitlines())
    print(out, end="")
    B, P = laplacian(n), aggregation(n)
    best = 1e30
    for _ in range(3):
        start = time.perf_counter()
        C = P.T @ B @ P
        best = min(best, time.perf_counter() - start)
    C.sort_indices()
    print(f"scipy_triple_nnz: {C.nnz}")
    print(f"scipy_triple_s: {best:.4f}")
    E = laplacian(ne)
    start = time.perf_counter()
    scipy.io.mmwrite(os.path.join(tmp, "scipy.mtx"), E)
    mm = time.perf_counter() - start
    print(f"scipy_export_nnz: {E.nnz}")
    print(f"scipy_export_s: {mm:.4f}")
    print(f"ratio_triple_vs_scipy: {float(ours['triple_s']) / best:.3f}")
    print(f"ratio_export_vs_scipy_mmwrite: {float(ours['export_s']) / mm:.3f}")
