#!/usr/bin/python3
"""The own direct solvers against SuiteSparse in one run: directLDL against
CHOLMOD (simplicial LDL^T and supernodal LL^T), directLU against UMFPACK,
all factorising in the METIS nested-dissection order that mtx_bench
--reorder Metis computes and hands over with --perm-out (the peers do no
ordering of their own). Prints key: value lines for every figure and the
time ratios ours / peer; the best of reps runs counts on both sides.

Usage: run_direct_bench.py BUILD [scale [cases [reps]]]
BUILD is the release tree (bench/MatVec/mtx_bench, bench/Direct/suitesparse_peer).
scale 1 (default): 2-D Laplacian 512^2, 3-D Laplacian 40^3, P1 plane
elasticity on a gmsh mesh of size 0.01, 2-D convection-diffusion 512^2.
cases is a comma list of lap2d, lap3d, elasticity, convdiff (default all);
reps defaults to 2. The right-hand side is A times a vector of ones."""
import os
import subprocess
import sys
import tempfile

threads = os.environ.get("OMP_NUM_THREADS", "1")
os.environ["OMP_NUM_THREADS"] = threads
os.environ["OPENBLAS_NUM_THREADS"] = threads

import numpy as np
import scipy.sparse as sp

build = sys.argv[1]
scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
cases = sys.argv[3].split(",") if len(sys.argv) > 3 else ["lap2d", "lap3d", "elasticity", "convdiff"]
reps = int(sys.argv[4]) if len(sys.argv) > 4 else 2
mtx_bench = os.path.join(build, "bench", "MatVec", "mtx_bench")
peer = os.path.join(build, "bench", "Direct", "suitesparse_peer")


def lap1d(n):
    return sp.diags([-np.ones(n - 1), 2 * np.ones(n), -np.ones(n - 1)], [-1, 0, 1])


def lap2d(n):
    i = sp.identity(n)
    return (sp.kron(lap1d(n), i) + sp.kron(i, lap1d(n))).tocsr()


def lap3d(n):
    i = sp.identity(n)
    return (sp.kron(lap2d(n), i) + sp.kron(sp.identity(n * n), lap1d(n))).tocsr()


def convdiff2d(n, peclet=100.0):
    h = 1.0 / (n + 1)
    i = sp.identity(n)
    c1 = sp.diags([-np.ones(n - 1), np.ones(n - 1)], [-1, 1]) * (peclet * h / 2)
    return (lap2d(n) + sp.kron(c1, i) + sp.kron(i, 0.5 * c1)).tocsr()


def elasticity(size, E=1.0, nu=0.3):
    import gmsh
    gmsh.initialize(["-nopopup"])
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.model.add("plate")
    gmsh.model.occ.addRectangle(0, 0, 0, 1, 1)
    gmsh.model.occ.synchronize()
    gmsh.option.setNumber("Mesh.MeshSizeMax", size)
    gmsh.model.mesh.generate(2)
    tags, coords, _ = gmsh.model.mesh.getNodes()
    xy = coords.reshape(-1, 3)[:, :2]
    index = {t: k for k, t in enumerate(tags)}
    _, _, enodes = gmsh.model.mesh.getElements(2)
    tri = np.array([index[t] for t in enodes[0]]).reshape(-1, 3)
    gmsh.finalize()
    lam = E * nu / ((1 + nu) * (1 - 2 * nu))
    mu = E / (2 * (1 + nu))
    D = np.array([[lam + 2 * mu, lam, 0], [lam, lam + 2 * mu, 0], [0, 0, mu]])
    rows, cols, vals = [], [], []
    for t in tri:
        p = xy[t]
        B = np.array([[p[1, 0] - p[0, 0], p[2, 0] - p[0, 0]], [p[1, 1] - p[0, 1], p[2, 1] - p[0, 1]]])
        area = abs(np.linalg.det(B)) / 2
        G = np.linalg.solve(B.T, np.array([[-1, 1, 0], [-1, 0, 1]]))
        S = np.zeros((3, 6))
        S[0, 0::2] = G[0]
        S[1, 1::2] = G[1]
        S[2, 0::2] = G[1]
        S[2, 1::2] = G[0]
        dofs = np.ravel([[2 * v, 2 * v + 1] for v in t])
        rows.append(np.repeat(dofs, 6))
        cols.append(np.tile(dofs, 6))
        vals.append((area * S.T @ D @ S).ravel())
    n = 2 * len(xy)
    K = sp.csr_matrix((np.concatenate(vals), (np.concatenate(rows), np.concatenate(cols))), shape=(n, n))
    fixed = np.where(xy[:, 0] < 1e-12)[0]
    keep = np.setdiff1d(np.arange(n), np.ravel([[2 * v, 2 * v + 1] for v in fixed]))
    return K[keep][:, keep].tocsr()


def write_mtx(path, A, symmetric):
    A = sp.tril(A).tocoo() if symmetric else A.tocoo()
    with open(path, "w") as f:
        f.write(f"%%MatrixMarket matrix coordinate real {'symmetric' if symmetric else 'general'}\n")
        f.write(f"{A.shape[0]} {A.shape[1]} {A.nnz}\n")
        np.savetxt(f, np.column_stack([A.row + 1, A.col + 1, A.data]), fmt="%d %d %.17g")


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
    if symmetric:
        mine = ours(case + "_ldl", mtx, perm, "directLDL", "scrs")
        for method in ("cholmod-simplicial", "cholmod-supernodal"):
            compare(f"{case}_ldl_vs_{method.replace('-', '_')}", mine, peer_run(case, mtx, perm, method))
    mine = ours(case + "_lu", mtx, perm, "directLU", "crs")
    compare(f"{case}_lu_vs_umfpack", mine, peer_run(case, mtx, perm, "umfpack"))
    for f in (mtx, perm):
        os.unlink(f)
os.rmdir(tmp)
