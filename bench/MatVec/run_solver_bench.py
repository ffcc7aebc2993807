#!/usr/bin/python3
"""Runs the iterative solvers through mtx_bench --solver and scipy's peers on
the same matrices in one run, with the same thread count, and prints every
figure and the ratios as `key: value` lines.

Usage: run_solver_bench.py build/release/bench/MatVec/mtx_bench [scale [cases]]
scale 1 (default) gives the 10^6-unknown systems: CG+Jacobi on the 3-D
Laplacian 100^3, GMRES(50)+Jacobi on 2-D convection-diffusion 1000^2, MINRES
on a shifted (indefinite) 3-D Laplacian 40^3. The true relative residual
target is 1e-8 for both sides; scipy's minres, which stops on its own
estimate, is rerun with a tenfold smaller tol until it reaches it. cases is
a comma list of cg, gmres, minres (default all)."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_systems import convdiff2d, lap3d, threads, write_mtx  # noqa: E402

import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg as spla

bench = sys.argv[1]
scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
cases = sys.argv[3].split(",") if len(sys.argv) > 3 else ["cg", "gmres", "minres"]


def ours(name, mtx, xml, storage):
    with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as f:
        f.write(xml)
    out = subprocess.run([bench, mtx, "--storage", storage, "--solver", f.name], check=True,
                         capture_output=True, text=True).stdout
    os.unlink(f.name)
    figures = dict(line.split(": ", 1) for line in out.splitlines())
    for key in ("iterations", "true_relres", "setup_s", "solve_s", "converged"):
        print(f"{name}_ours_{key}: {figures[key]}")
    return int(figures["iterations"]), float(figures["solve_s"])


def scipy_run(name, solve, A, b):
    count = [0]

    def callback(_):
        count[0] += 1

    start = time.perf_counter()
    x, info = solve(callback)
    seconds = time.perf_counter() - start
    relres = np.linalg.norm(b - A @ x) / np.linalg.norm(b)
    print(f"{name}_scipy_iterations: {count[0]}")
    print(f"{name}_scipy_true_relres: {relres:.3e}")
    print(f"{name}_scipy_solve_s: {seconds:.3f}")
    print(f"{name}_scipy_info: {info}")
    return count[0], seconds


def compare(name, mine, ref):
    (it, s), (rit, rs) = mine, ref
    print(f"{name}_ratio_time_per_iteration: {(s / max(it, 1)) / (rs / max(rit, 1)):.3f}")
    print(f"{name}_ratio_iterations: {it / max(rit, 1):.3f}")


print(f"threads: {threads}")
print(f"load_1min: {os.getloadavg()[0]:.1f}")
tmp = tempfile.mkdtemp()

# CG + Jacobi on the 3-D Laplacian.
def run_cg():
    n3 = max(int(round(100 * scale ** (1 / 3))), 4)
    A = lap3d(n3)
    b = A @ np.ones(A.shape[0])
    path = os.path.join(tmp, "lap3d.mtx")
    write_mtx(path, A, True)
    print(f"cg_unknowns: {A.shape[0]}")
    mine = ours("cg", path, '<solverList><cg id="default"><tol>1e-8</tol><maxIter>5000</maxIter></cg></solverList>'
                '<precondList><Jacobi id="default"/></precondList>', "scrs")
    Minv = sp.diags(1.0 / A.diagonal())
    ref = scipy_run("cg", lambda cb: spla.cg(A, b, tol=1e-8, maxiter=5000, M=Minv, callback=cb), A, b)
    compare("cg", mine, ref)
    os.unlink(path)

# GMRES(50) + Jacobi on 2-D convection-diffusion.
def run_gmres():
    n2 = max(int(round(1000 * scale ** 0.5)), 4)
    A = convdiff2d(n2)
    b = A @ np.ones(A.shape[0])
    path = os.path.join(tmp, "convdiff.mtx")
    write_mtx(path, A)
    print(f"gmres_unknowns: {A.shape[0]}")
    mine = ours("gmres", path,
                '<solverList><gmres id="default"><tol>1e-8</tol><maxKrylovDim>51</maxKrylovDim><maxIter>200</maxIter>'
                '</gmres></solverList><precondList><Jacobi id="default"/></precondList>', "crs")
    Minv = sp.diags(1.0 / A.diagonal())
    ref = scipy_run("gmres", lambda cb: spla.gmres(A, b, tol=1e-8, restart=50, maxiter=200, M=Minv, callback=cb,
                                                   callback_type="pr_norm"), A, b)
    compare("gmres", mine, ref)
    t0 = time.perf_counter()
    x, info = spla.bicgstab(A, b, tol=1e-8, maxiter=5000, M=Minv)
    print(f"bicgstab_scipy_solve_s: {time.perf_counter() - t0:.3f}")
    print(f"bicgstab_scipy_true_relres: {np.linalg.norm(b - A @ x) / np.linalg.norm(b):.3e}")
    os.unlink(path)

# MINRES on a shifted, indefinite 3-D Laplacian.
def run_minres():
    nm = max(int(round(40 * scale ** (1 / 3))), 4)
    A = lap3d(nm) - 0.05 * sp.identity(nm ** 3)
    A = A.tocsr()
    b = A @ np.ones(A.shape[0])
    path = os.path.join(tmp, "shifted.mtx")
    write_mtx(path, A, True)
    print(f"minres_unknowns: {A.shape[0]}")
    mine = ours("minres", path, '<solverList><minres id="default"><tol>1e-8</tol><maxIter>20000</maxIter></minres>'
                '</solverList><precondList><Id id="default"/></precondList>', "scrs")
    tol = 1e-8
    while True:
        print(f"minres_scipy_tol: {tol:g}")
        ref = scipy_run("minres", lambda cb: spla.minres(A, b, tol=tol, maxiter=20000, callback=cb), A, b)
        x = spla.minres(A, b, tol=tol, maxiter=20000)[0]
        if np.linalg.norm(b - A @ x) <= 1e-8 * np.linalg.norm(b) or tol < 1e-14:
            break
        tol /= 10
    compare("minres", mine, ref)
    os.unlink(path)
for case in cases:
    globals()["run_" + case]()

os.rmdir(tmp)
