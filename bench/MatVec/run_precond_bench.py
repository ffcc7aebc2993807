#!/usr/bin/python3
"""Incomplete-factorisation preconditioners through mtx_bench --solver against
scipy's spilu (drop_tol 1e-4, fill_factor 10) with gmres (restart 50) and
bicgstab, on the same matrices in one run with the same thread count. Every
figure and the ratios are printed as `key: value` lines.

Usage: run_precond_bench.py build/release/bench/MatVec/mtx_bench [scale [cases]]

Systems (scale 1): 2-D convection-diffusion 512^2 (Peclet 100), P1 plane
elasticity on a gmsh mesh of the unit square (clamped at x = 0, about 10^5
unknowns), the 3-D 7-point Laplacian 64^3; b = A 1, x0 = 0. Ours: ILU0- and
ILUK(1)-GMRES(50) on CRS storage and, for the symmetric systems, IC0-CG on
SCRS storage. Both sides run to a true relative residual of 1e-8: a side
whose solver stops above it is rerun with a tenfold smaller tol. The ratio
compares the total time (set-up plus solve) with scipy's faster Krylov
method. cases is a comma list of convdiff, elasticity, lap3d (default all).
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_systems import convdiff2d, elasticity, lap3d, threads, write_mtx  # noqa: E402

import numpy as np
import scipy.sparse.linalg as spla

bench = sys.argv[1]
scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
cases = sys.argv[3].split(",") if len(sys.argv) > 3 else ["convdiff", "elasticity", "lap3d"]
TARGET = 1e-8


def ours(name, mtx, solver, precond, storage):
    tol = TARGET
    while True:
        xml = f'<solverList>{solver.format(tol=tol)}</solverList><precondList>{precond}</precondList>'
        with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as f:
            f.write(xml)
        out = subprocess.run([bench, mtx, "--storage", storage, "--solver", f.name], check=True,
                             capture_output=True, text=True).stdout
        os.unlink(f.name)
        figures = dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)
        if float(figures["true_relres"]) <= TARGET or tol < 1e-14:
            break
        tol /= 10
    print(f"{name}_ours_tol: {tol:g}")
    for key in ("iterations", "true_relres", "setup_s", "solve_s", "converged"):
        print(f"{name}_ours_{key}: {figures[key]}")
    total = float(figures["setup_s"]) + float(figures["solve_s"])
    print(f"{name}_ours_total_s: {total:.3f}")
    return total


def scipy_ilu(name, A, b):
    start = time.perf_counter()
    ilu = spla.spilu(A.tocsc(), drop_tol=1e-4, fill_factor=10)
    setup = time.perf_counter() - start
    M = spla.LinearOperator(A.shape, ilu.solve)
    print(f"{name}_scipy_spilu_setup_s: {setup:.3f}")
    print(f"{name}_scipy_spilu_nnz: {ilu.L.nnz + ilu.U.nnz}")
    best = None
    for method in ("gmres", "bicgstab"):
        tol = TARGET
        while True:
            count = [0]

            def callback(_):
                count[0] += 1

            start = time.perf_counter()
            if method == "gmres":
                x, info = spla.gmres(A, b, tol=tol, atol=0.0, restart=50, maxiter=2000, M=M, callback=callback,
                                     callback_type="pr_norm")
            else:
                x, info = spla.bicgstab(A, b, tol=tol, atol=0.0, maxiter=20000, M=M, callback=callback)
            solve = time.perf_counter() - start
            relres = np.linalg.norm(b - A @ x) / np.linalg.norm(b)
            if relres <= TARGET or tol < 1e-14:
                break
            tol /= 10
        total = setup + solve
        for key, value in (("tol", f"{tol:g}"), ("iterations", count[0]), ("true_relres", f"{relres:.3e}"),
                           ("solve_s", f"{solve:.3f}"), ("total_s", f"{total:.3f}"), ("info", info)):
            print(f"{name}_scipy_{method}_{key}: {value}")
        best = total if best is None else min(best, total)
    return best


GMRES = '<gmres id="default"><tol>{tol}</tol><maxKrylovDim>51</maxKrylovDim><maxIter>400</maxIter></gmres>'
CG = '<cg id="default"><tol>{tol}</tol><maxIter>20000</maxIter></cg>'


def run(case, A, symmetric):
    b = A @ np.ones(A.shape[0])
    path = os.path.join(tmp, case + ".mtx")
    write_mtx(path, A, symmetric)
    print(f"{case}_unknowns: {A.shape[0]}")
    print(f"{case}_nnz: {A.nnz}")
    ref = scipy_ilu(case, A, b)
    runs = [("ilu0_gmres", GMRES, '<ILU0 id="default"/>', "crs"),
            ("iluk1_gmres", GMRES, '<ILUK id="default"><level>1</level></ILUK>', "crs")]
    if symmetric:
        runs.append(("ic0_cg", CG, '<IC0 id="default"/>', "scrs"))
    for name, solver, precond, storage in runs:
        total = ours(f"{case}_{name}", path, solver, precond, storage)
        print(f"{case}_{name}_ratio_total: {total / ref:.3f}")
    os.unlink(path)


print(f"threads: {threads}")
print(f"load_1min: {os.getloadavg()[0]:.1f}")
tmp = tempfile.mkdtemp()
for case in cases:
    if case == "convdiff":
        run(case, convdiff2d(max(int(round(512 * scale ** 0.5)), 4)), False)
    elif case == "elasticity":
        run(case, elasticity(0.0045 / scale ** 0.5), True)
    elif case == "lap3d":
        run(case, lap3d(max(int(round(64 * scale ** (1 / 3))), 4)), True)
os.rmdir(tmp)
