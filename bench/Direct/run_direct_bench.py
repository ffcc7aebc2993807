#!/usr/bin/python3
"""The own direct solvers against SuiteSparse in one run: directLDL against
CHOLMOD (simplicial LDL^T and supernodal LL^T), directLU against UMFPACK,
all factorising in the METIS nested-dissection order that mtx_bench
--reorder Metis computes and hands over with --perm-out (the peers do no
ordering of their own). Prints key: value lines for every figure and the
time ratios ours / peer; the best of reps runs counts on both sides.

Usage: run_direct_bench.py BUILD [scale [cases [reps [solvers]]]]
BUILD is the release tree (bench/MatVec/mtx_bench, bench/Direct/suitesparse_peer).
scale 1 (default): 2-D Laplacian 512^2, 3-D Laplacian 40^3, P1 plane
elasticity on a gmsh mesh of size 0.01, 2-D convection-diffusion 512^2.
cases is a comma list of lap2d, lap3d, elasticity, convdiff (default all);
reps defaults to 2; solvers is a comma list of ldl, lu (default both). The right-hand side is A times a vector of ones."""
import os
import subprocess
import sys
import tempfile

threads = os.environ.get("OMP_NUM_THREADS", "1")
os.environ["OMP_NUM_THREADS"] = threads
os.environ["OPENBLAS_NUM_THREADS"] = threads
# Idle OpenMP workers of the libraries sleep instead of spinning: on a shared
# machine spinning workers take the cores from the working thread.
os.environ.setdefault("OMP_WAIT_POLICY", "passive")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from systems import convdiff2d, elasticity, lap2d, lap3d, write_mtx  # noqa: E402

build = sys.argv[1]
scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
cases = sys.argv[3].split(",") if len(sys.argv) > 3 else ["lap2d", "lap3d", "elasticity", "convdiff"]
reps = int(sys.argv[4]) if len(sys.argv) > 4 else 2
solvers = sys.argv[5].split(",") if len(sys.argv) > 5 else ["ldl", "lu"]
mtx_bench = os.path.join(build, "bench", "MatVec", "mtx_bench")
peer = os.path.join(build, "bench", "Direct", "suitesparse_peer")


def figures(command):
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return dict(line.split(": ", 1) for line in out.splitlines() if ": " in line)


def best(command, keys):
    runs = [figures(command) for _ in range(reps)]
    result = dict(runs[0])
    for key in keys:
        result[key] = str(min(float(r[key]) for r in runs))
    return result


def ours(prefix, mtx, perm, kind, storage):
    with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as f:
        f.write(f'<solverList><{kind} id="default"><itRefSteps>0</itRefSteps></{kind}></solverList>'
                '<precondList><Id id="default"/></precondList>')
    r = best([mtx_bench, mtx, "--storage", storage, "--reorder", "Metis", "--perm-out", perm, "--solver", f.name],
             ("setup_s", "solve_s"))
    os.unlink(f.name)
    rows, nnz, fill = int(r["rows"]), int(r["nnz"]), float(r["fill_factor"])
    # LDL: fill is nnz(L) / stored entries (diagonal and upper triangle);
    # LU: (nnz(L) + nnz(U)) / nnz(A), U with its diagonal.
    nnz_l = fill * (nnz + rows) / 2 if kind == "directLDL" else fill * nnz - rows
    print(f"{prefix}_ours_factor_s: {r['setup_s']}")
    print(f"{prefix}_ours_solve_s: {r['solve_s']}")
    print(f"{prefix}_ours_nnz_L: {nnz_l:.0f}")
    print(f"{prefix}_ours_relres: {r['true_relres']}")
    return float(r["setup_s"]), float(r["solve_s"])


def peer_run(prefix, mtx, perm, method):
    r = best([peer, mtx, perm, method], ("factor_s", "solve_s"))
    name = f"{prefix}_{method.replace('-', '_')}"
    for key in ("factor_s", "solve_s", "nnz_L", "relres"):
        print(f"{name}_{key}: {r[key]}")
    return float(r["factor_s"]), float(r["solve_s"])


def compare(name, mine, ref):
    print(f"{name}_ratio_factor: {mine[0] / ref[0]:.3f}")
    print(f"{name}_ratio_solve: {mine[1] / ref[1]:.3f}")


print(f"threads: {threads}")
print(f"omp_wait_policy: {os.environ['OMP_WAIT_POLICY']}")
print(f"load_1min: {os.getloadavg()[0]:.1f}")
print(f"reps: {reps}")
tmp = tempfile.mkdtemp()
k2 = max(int(round(512 * scale ** 0.5)), 4)
k3 = max(int(round(40 * scale ** (1 / 3))), 4)
systems = {
    "lap2d": lambda: (lap2d(k2), True),
    "lap3d": lambda: (lap3d(k3), True),
    "elasticity": lambda: (elasticity(0.01 / scale ** 0.5), True),
    "convdiff": lambda: (convdiff2d(k2), False),
}
for case in cases:
    A, symmetric = systems[case]()
    mtx = os.path.join(tmp, case + ".mtx")
    perm = os.path.join(tmp, case + ".perm")
    write_mtx(mtx, A, symmetric)
    print(f"{case}_unknowns: {A.shape[0]}")
    if symmetric and "ldl" in solvers:
        mine = ours(case + "_ldl", mtx, perm, "directLDL", "scrs")
        for method in ("cholmod-simplicial", "cholmod-supernodal"):
            compare(f"{case}_ldl_vs_{method.replace('-', '_')}", mine, peer_run(case, mtx, perm, method))
    if "lu" in solvers:
        mine = ours(case + "_lu", mtx, perm, "directLU", "crs")
        compare(f"{case}_lu_vs_umfpack", mine, peer_run(case, mtx, perm, "umfpack"))
    for f in (mtx, perm):
        os.unlink(f)
os.rmdir(tmp)
