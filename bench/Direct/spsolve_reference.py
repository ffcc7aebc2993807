#!/usr/bin/env python3
"""scipy.sparse.linalg.spsolve (SuperLU) on the Poisson matrix of the Direct
benchmark: factorisation and solve together.
Usage: spsolve_reference.py [k] [reps] [dimension]."""
import sys
import time

import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg as spla

k = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
reps = int(sys.argv[2]) if len(sys.argv) > 2 else 1
dim = int(sys.argv[3]) if len(sys.argv) > 3 else 2
T = sp.diags([-1.0, 2.0, -1.0], [-1, 0, 1], shape=(k, k))
A = sp.kronsum(T, T)
if dim == 3:
    A = sp.kronsum(A, T)
A = sp.csc_matrix(A)
b = np.ones(A.shape[0])
best = 1e300
for _ in range(reps):
    t0 = time.perf_counter()
    spla.spsolve(A, b)
    best = min(best, time.perf_counter() - t0)
print(f"spsolve_unknowns: {A.shape[0]}")
print(f"spsolve_factor_and_solve_s: {best:.4f}")
