#!/usr/bin/env python3
"""scipy.sparse.linalg.cg with a Jacobi LinearOperator on the 2-D Poisson
matrix of the Lis benchmark, to relative residual 1e-8 from zero.
Usage: lis_reference.py [k] [reps]."""
import sys
import time

import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg as spla

k = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
reps = int(sys.argv[2]) if len(sys.argv) > 2 else 1
T = sp.diags([-1.0, 2.0, -1.0], [-1, 0, 1], shape=(k, k))
A = sp.csr_matrix(sp.kronsum(T, T))
b = np.ones(k * k)
inv_diag = 1.0 / A.diagonal()
M = spla.LinearOperator(A.shape, matvec=lambda r: inv_diag * r)
best, iterations = 1e300, 0
for _ in range(reps):
    count = [0]

    def step(_):
        count[0] += 1

    t0 = time.perf_counter()
    try:
        x, info = spla.cg(A, b, rtol=1e-8, maxiter=100000, M=M, callback=step)
    except TypeError:
        x, info = spla.cg(A, b, tol=1e-8, maxiter=100000, M=M, callback=step)
    best = min(best, time.perf_counter() - t0)
    iterations = count[0]
print(f"scipy_unknowns: {k * k}")
print(f"scipy_iterations: {iterations}")
print(f"scipy_residual: {np.linalg.norm(b - A @ x) / np.linalg.norm(b):.3g}")
print(f"scipy_solve_s: {best:.4f}")
print(f"scipy_s_per_iteration: {best / max(iterations, 1):.3g}")
