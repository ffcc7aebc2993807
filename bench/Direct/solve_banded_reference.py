#!/usr/bin/python3
"""scipy.linalg.solve_banded on the band system of bench_Band (factorisation
and solve together). Usage: solve_banded_reference.py [n] [kl] [ku] [reps]."""
import sys
import time

import numpy as np
import scipy.linalg as sl

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
kl = int(sys.argv[2]) if len(sys.argv) > 2 else 10
ku = int(sys.argv[3]) if len(sys.argv) > 3 else 10
reps = int(sys.argv[4]) if len(sys.argv) > 4 else 3
ab = np.zeros((kl + ku + 1, n))
c = np.arange(n)
for d in range(-ku, kl + 1):  # d = r - c
    r = c + d
    ok = (r >= 0) & (r < n)
    vals = np.where(d == 0, 2.0 * (kl + ku) + 2.0 + np.sin(r.astype(float)),
                    np.cos(0.37 * r + 0.11 * c))
    ab[ku + d, c[ok]] = vals[ok]
b = np.ones(n)
best = 1e300
for _ in range(reps):
    t0 = time.perf_counter()
    x = sl.solve_banded((kl, ku), ab, b, check_finite=False)
    best = min(best, time.perf_counter() - t0)
print(f"solve_banded_factor_and_solve_s: {best:.4f}")
print(f"solve_banded_solution_sum: {x.sum():.12e}")
