#!/usr/bin/python3
"""ILDLK(1)-preconditioned CG through mtx_bench --solver against scipy's
incomplete LU (spilu, drop_tol 1e-4, fill_factor 10) with gmres (restart 50)
and with bicgstab, in one run with the same thread count, all to the true
relative residual 1e-8. Prints key: value lines: iterations, set-up and
solve seconds, true residuals, and the ratio of the totals ours / scipy.

Usage: run_ildl_bench.py BUILD [scale [cases]]
BUILD is the release tree (bench/MatVec/mtx_bench). scale 1 (default): the
3-D Laplacian 64^3 and P1 plane elasticity on a gmsh mesh of size 0.01.
cases is a comma list of lap3d, elasticity (default both)."""
import os
import subprocess
import sys
import tempfile
import time

threads = os.environ.get("OMP_NUM_THREADS", "1")
os.environ["OMP_NUM_THREADS"] = threads
os.environ["OPENBLAS_NUM_THREADS"] = threads
# Idle OpenMP workers of the libraries sleep instead of spinning: on a shared
# machine spinning workers take the cores from the working thread.
os.environ.setdefault("OMP_WAIT_POLICY", "passive")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import numpy as np  # noqa: E402
import scipy.sparse.linalg as spla  # noqa: E402
from systems import elasticity, lap3d, write_mtx  # noqa: E402

build = sys.argv[1]
scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
cases = sys.argv[3].split(",") if len(sys.argv) > 3 else ["lap3d", "elasticity"]
mtx_bench = os.path.join(build, "bench", "MatVec", "mtx_bench")
TOL = 1e-8


def ours(name, mtx):
    with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as f:
        f.write('<solverList><cg id="default"><tol>1e-8</tol><maxIter>20000</maxIter></cg></solverList>'
                '<precondList><ILDLK id="default"><ILDLK><level>1</level></ILDLK></ILDLK></precondList>')
    out = subprocess.run([mtx_bench, mtx, "--storage", "scrs", "--solver", f.name], check=True,
                         capture_output=True, text=True).stdout
    os.unlink(f.name)
    r = dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)
    for key in ("iterations", "true_relres", "setup_s", "solve_s", "converged"):
        print(f"{name}_ildlk_cg_{key}: {r[key]}")
    return float(r["setup_s"]) + float(r["solve_s"])


def scipy_peer(name, A, b, method):
    # Tightens the solver's own tolerance until the true residual reaches TOL.
    t0 = time.perf_counter()
    ilu = spla.spilu(A.tocsc(), drop_tol=1e-4, fill_factor=10)
    M = spla.LinearOperator(A.shape, ilu.solve)
    setup = time.perf_counter() - t0
    tol = TOL
    while True:
        count = [0]

        def callback(*_):
            count[0] += 1

        t1 = time.perf_counter()
        if method == "gmres":
            x, info = spla.gmres(A, b, tol=tol, restart=50, maxiter=2000, M=M, callback=callback,
                                 callback_type="pr_norm")
        else:
            x, info = spla.bicgstab(A, b, tol=tol, maxiter=20000, M=M, callback=callback)
        solve = time.perf_counter() - t1
        relres = np.linalg.norm(b - A @ x) / np.linalg.norm(b)
        if relres <= TOL or tol < 1e-14:
            break
        tol /= 10
    prefix = f"{name}_spilu_{method}"
    print(f"{prefix}_iterations: {count[0]}")
    print(f"{prefix}_true_relres: {relres:.3e}")
    print(f"{prefix}_setup_s: {setup:.3f}")
    print(f"{prefix}_solve_s: {solve:.3f}")
    print(f"{prefix}_info: {info}")
    return setup + solve


print(f"threads: {threads}")
print(f"omp_wait_policy: {os.environ['OMP_WAIT_POLICY']}")
print(f"load_1min: {os.getloadavg()[0]:.1f}")
tmp = tempfile.mkdtemp()
k3 = max(int(round(64 * scale ** (1 / 3))), 4)
systems = {"lap3d": lambda: lap3d(k3), "elasticity": lambda: elasticity(0.01 / scale ** 0.5)}
for case in cases:
    A = systems[case]().tocsr()
    b = A @ np.ones(A.shape[0])
    mtx = os.path.join(tmp, case + ".mtx")
    write_mtx(mtx, A, True)
    print(f"{case}_unknowns: {A.shape[0]}")
    mine = ours(case, mtx)
    for method in ("gmres", "bicgstab"):
        ref = scipy_peer(case, A, b, method)
        print(f"{case}_ratio_total_vs_{method}: {mine / ref:.3f}")
    os.unlink(mtx)
os.rmdir(tmp)
