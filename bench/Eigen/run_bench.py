#!/usr/bin/python3
"""The nev eigenvalues nearest sigma of the 3-D 7-point Laplacian on m^3
points: the arpack eigensolver (pardiso inner solver) against
scipy.sparse.linalg.eigsh(sigma=...) in the same run; the feast eigensolver
over an interval holding them (at fm^3 points), as a ratio to both sides at
that size. Prints every key: value line and the ratios.

Usage: run_bench.py BUILD_DIR [m [nev [sigma [fm]]]]
BUILD_DIR is an optimised build configured with -DVRT_BUILD_BENCH=ON."""
import os
import subprocess
import sys
import time

import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg as sla

EIGSH_LIMIT_S = 900

if sys.argv[1] == "--eigsh":
    # One reference run in its own process, so that the caller can time it out.
    size, nev, sigma = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
    T = sp.diags([-np.ones(size - 1), 2 * np.ones(size), -np.ones(size - 1)], [-1, 0, 1])
    I = sp.identity(size)
    A = (sp.kron(sp.kron(T, I), I) + sp.kron(sp.kron(I, T), I) + sp.kron(sp.kron(I, I), T)).tocsc()
    start = time.perf_counter()
    w = np.sort(sla.eigsh(A, k=nev, sigma=sigma, which='LM', return_eigenvectors=False))
    print(f"eigsh_s: {time.perf_counter() - start:.3f}\neigsh_min: {w[0]:.12f}\neigsh_max: {w[-1]:.12f}")
    sys.exit(0)

build = sys.argv[1]
m = int(sys.argv[2]) if len(sys.argv) > 2 else 47
nev = int(sys.argv[3]) if len(sys.argv) > 3 else 20
sigma = float(sys.argv[4]) if len(sys.argv) > 4 else 0.5
fm = int(sys.argv[5]) if len(sys.argv) > 5 else 20
bench = os.path.join(build, "bench", "Eigen", "bench_Eigen")
# One thread on both sides; idle OpenMP workers must not spin on a shared machine.
os.environ.update(OMP_NUM_THREADS="1", OPENBLAS_NUM_THREADS="1", OMP_WAIT_POLICY="passive")


def run(args):
    out = subprocess.run([bench] + [str(a) for a in args], check=True, capture_output=True,
                         text=True).stdout
    return dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)


def eigsh(size):
    """scipy's figures, or None when it does not end within the limit."""
    try:
        out = subprocess.run([sys.executable, __file__, "--eigsh", str(size), str(nev), str(sigma)],
                             check=True, capture_output=True, text=True, timeout=EIGSH_LIMIT_S).stdout
    except subprocess.TimeoutExpired:
        return None
    return dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)


for size, what in ((m, "arpack"), (fm, "both")):
    ours = run([size, nev, sigma, what])
    tag = f"m{size}"
    for key, value in ours.items():
        print(f"{tag}_{key}: {value}", flush=True)
    if "feast_s" in ours:
        print(f"{tag}_feast_over_arpack_ratio: {float(ours['feast_s']) / float(ours['arpack_s']):.3f}")
    ref = eigsh(size)
    if ref is None:
        print(f"{tag}_eigsh_s: > {EIGSH_LIMIT_S}", flush=True)
        continue
    for key, value in ref.items():
        print(f"{tag}_{key}: {value}")
    seconds = float(ref["eigsh_s"])
    print(f"{tag}_arpack_over_eigsh_ratio: {float(ours['arpack_s']) / seconds:.3f}", flush=True)
    if "feast_s" in ours:
        print(f"{tag}_feast_over_eigsh_ratio: {float(ours['feast_s']) / seconds:.3f}", flush=True)
