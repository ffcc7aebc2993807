#!/usr/bin/python3
"""MG-PCG through mtx_bench --solver against PETSc's algebraic multigrids
(hypre BoomerAMG with its defaults and with strong threshold 0.5, PETSc
GAMG) through petsc4py, and PyAMG when it imports, on the same matrices in
one run with the same thread count. Prints `key: value` lines: set-up and
solve seconds, iterations, operator complexity and the true relative
residual (target 1e-8, from x = 0) of every side, and the ratios of the
total times. Ours runs twice: with the default settings and, as "ours
tuned", with one Jacobi sweep before and after the coarse correction
damped by 0.8 (settings numPreSmooth, numPostSmooth, gs_jacobi_omega),
the counterpart of BoomerAMG at strong threshold 0.5.

Usage: run_amg_bench.py build/release/bench/MatVec/mtx_bench [--reps K] [n3 [n2 ...]]
n3 (default 100) gives the 3-D 7-point Laplacian of n3^3 unknowns; further
sizes run one after the other (a size of 200 or more is a 2-D 5-point grid of n^2).
--reps K (default 1) runs every side K times, the sides taking turns, and
prints the medians of the times (the machine is shared: single runs scatter).
The peers come with `bash scripts/install-deps.sh --bench`."""
import os
import re
import subprocess
import sys
import tempfile
import time

threads = os.environ.get("OMP_NUM_THREADS", "1")
os.environ["OMP_NUM_THREADS"] = threads
os.environ["OPENBLAS_NUM_THREADS"] = threads

import glob

import numpy as np
import scipy.sparse as sp

# petsc4py lives below its PETSc build (Debian: /usr/lib/petscdir/<version>/<arch>).
petsc_dir = os.environ.get("PETSC_DIR") or next(iter(sorted(glob.glob("/usr/lib/petscdir/*/*-real"))), "")
if petsc_dir:
    os.environ["PETSC_DIR"] = petsc_dir
    sys.path.append(os.path.join(petsc_dir, "lib/python3/dist-packages"))

bench = sys.argv[1]
args = sys.argv[2:]
reps = 1
if args[:1] == ["--reps"]:
    reps = int(args[1])
    args = args[2:]
sizes = [int(v) for v in args] or [100]

CG_XML = '<solverList><cg id="default"><tol>1e-8</tol><maxIter>500</maxIter></cg></solverList>'
MG_XML = CG_XML + '<precondList><MG id="default"/></precondList>'
# Fewer, more strongly damped sweeps: cheaper cycles for a few more iterations.
MG_TUNED_XML = (CG_XML + '<precondList><MG id="default"><numPreSmooth>1</numPreSmooth>'
                '<numPostSmooth>1</numPostSmooth><gs_jacobi_omega>0.8</gs_jacobi_omega>'
                '</MG></precondList>')


def lap1d(n):
    return sp.diags([-np.ones(n - 1), 2 * np.ones(n), -np.ones(n - 1)], [-1, 0, 1])


def laplacian(n, dims):
    i, l1 = sp.identity(n), lap1d(n)
    if dims == 2:
        return (sp.kron(l1, i) + sp.kron(i, l1)).tocsr()
    return (sp.kron(sp.kron(l1, i), i) + sp.kron(sp.kron(i, l1), i) + sp.kron(sp.kron(i, i), l1)).tocsr()


def write_mtx(path, A):
    A = A.tocoo()
    with open(path, "w") as f:
        f.write("%%MatrixMarket matrix coordinate real general\n")
        f.write(f"{A.shape[0]} {A.shape[1]} {A.nnz}\n")
        np.savetxt(f, np.column_stack([A.row + 1, A.col + 1, A.data]), fmt="%d %d %.17g")


def ours(tag, mtx, side="ours", xml=MG_XML):
    with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as f:
        f.write(xml)
    out = subprocess.run([bench, mtx, "--storage", "crs", "--solver", f.name], check=True,
                         capture_output=True, text=True).stdout
    os.unlink(f.name)
    figures = dict(m.groups() for m in re.finditer(r"^(\w+): (.*)$", out, re.M))
    return {f"{tag}_{side}_{key}": figures[key]
            for key in ("iterations", "levels", "operator_complexity", "true_relres", "setup_s", "solve_s")}


def petsc_run(tag, A, b, pc_type, options):
    from petsc4py import PETSc
    opts = PETSc.Options()
    for key, value in options.items():
        opts[key] = value
    M = PETSc.Mat().createAIJ(size=A.shape, csr=(A.indptr, A.indices, A.data))
    bb = PETSc.Vec().createWithArray(b.copy())
    x = bb.duplicate()
    ksp = PETSc.KSP().create()
    ksp.setOperators(M)
    ksp.setType("cg")
    ksp.setNormType(PETSc.KSP.NormType.UNPRECONDITIONED)
    ksp.setTolerances(rtol=1e-8, atol=0.0, max_it=500)
    ksp.getPC().setType(pc_type)
    ksp.setFromOptions()
    t0 = time.perf_counter()
    ksp.setUp()
    t1 = time.perf_counter()
    ksp.solve(bb, x)
    t2 = time.perf_counter()
    relres = np.linalg.norm(b - A @ x.getArray()) / np.linalg.norm(b)
    viewer = PETSc.Viewer().createASCII(os.path.join(tempfile.gettempdir(), f"amg_{tag}.txt"))
    ksp.getPC().view(viewer)
    viewer.destroy()
    text = open(os.path.join(tempfile.gettempdir(), f"amg_{tag}.txt")).read()
    found = re.search(r"[Oo]perator\s*(?:[Cc]omplexity)?\s*=\s*([\d.]+)", text) or \
        re.search(r"Operator Complexity:\s*([\d.]+)", text)
    for key in options:
        opts.delValue(key)
    return {f"{tag}_iterations": ksp.getIterationNumber(),
            f"{tag}_operator_complexity": found.group(1) if found else -1,
            f"{tag}_true_relres": f"{relres:.3e}",
            f"{tag}_setup_s": f"{t1 - t0:.3f}", f"{tag}_solve_s": f"{t2 - t1:.3f}"}


def pyamg_run(tag, A, b):
    try:
        import pyamg
    except ImportError:
        return None
    t0 = time.perf_counter()
    ml = pyamg.ruge_stuben_solver(A)
    t1 = time.perf_counter()
    residuals = []
    x = ml.solve(b, tol=1e-8, accel="cg", residuals=residuals)
    t2 = time.perf_counter()
    return {f"{tag}_pyamg_iterations": len(residuals) - 1,
            f"{tag}_pyamg_operator_complexity": f"{ml.operator_complexity():.3f}",
            f"{tag}_pyamg_true_relres": f"{np.linalg.norm(b - A @ x) / np.linalg.norm(b):.3e}",
            f"{tag}_pyamg_setup_s": f"{t1 - t0:.3f}", f"{tag}_pyamg_solve_s": f"{t2 - t1:.3f}"}


def median(values):
    values = sorted(values)
    mid = len(values) // 2
    return values[mid] if len(values) % 2 else 0.5 * (values[mid - 1] + values[mid])


def total(figures, prefix):
    return float(figures[prefix + "_setup_s"]) + float(figures[prefix + "_solve_s"])


print(f"threads: {threads}")
print(f"reps: {reps}")
print(f"load_1min: {os.getloadavg()[0]:.1f}")
tmp = tempfile.mkdtemp()
for n in sizes:
    dims = 2 if n >= 200 else 3
    tag = f"lap{dims}d_{n}"
    A = laplacian(n, dims)
    b = A @ np.ones(A.shape[0])
    path = os.path.join(tmp, tag + ".mtx")
    write_mtx(path, A)
    print(f"{tag}_unknowns: {A.shape[0]}")
    try:
        import petsc4py  # noqa: F401
        have_petsc = True
    except ImportError:
        have_petsc = False
        print(f"{tag}_petsc4py: absent")
    sides = {"ours": (f"{tag}_ours", lambda: ours(tag, path)),
             "ours_tuned": (f"{tag}_ours_tuned", lambda: ours(tag, path, "ours_tuned", MG_TUNED_XML))}
    if have_petsc:
        sides["boomeramg"] = (f"{tag}_boomeramg", lambda: petsc_run(
            tag + "_boomeramg", A, b, "hypre", {"pc_hypre_type": "boomeramg"}))
        sides["boomeramg_st05"] = (f"{tag}_boomeramg_st05", lambda: petsc_run(
            tag + "_boomeramg_st05", A, b, "hypre",
            {"pc_hypre_type": "boomeramg", "pc_hypre_boomeramg_strong_threshold": "0.5"}))
        sides["gamg"] = (f"{tag}_gamg", lambda: petsc_run(tag + "_gamg", A, b, "gamg", {}))
    sides["pyamg"] = (f"{tag}_pyamg", lambda: pyamg_run(tag, A, b))
    runs = {name: [] for name in sides}
    for rep in range(reps):
        for name, (prefix, run) in sides.items():
            figures = run()
            if figures is None:
                continue
            runs[name].append(figures)
            if reps > 1:
                print(f"{prefix}_total_s_rep{rep}: {total(figures, prefix):.3f}")
    os.unlink(path)
    totals = {}
    for name, (prefix, _) in sides.items():
        if not runs[name]:
            print(f"{prefix}: absent")
            continue
        for key, value in runs[name][-1].items():
            if key.endswith("_s"):
                value = f"{median([float(f[key]) for f in runs[name]]):.3f}"
            print(f"{key}: {value}")
        totals[name] = median([total(f, prefix) for f in runs[name]])
        print(f"{prefix}_total_s: {totals[name]:.3f}")
    for mine in ("ours", "ours_tuned"):
        for name, seconds in totals.items():
            if not name.startswith("ours"):
                label = "" if mine == "ours" else "tuned_"
                print(f"{tag}_ratio_{label}total_time_vs_{name}: {totals[mine] / seconds:.3f}")
print(f"load_1min_end: {os.getloadavg()[0]:.1f}")
