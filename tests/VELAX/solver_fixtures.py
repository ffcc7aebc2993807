"""Linear systems for the solver tests, with scipy references.

Usage: solver_fixtures.py OUTDIR

For every case NAME it writes NAME.mtx (MatrixMarket, general), NAME_b.bin
(the right-hand side) and NAME_x.bin (scipy's spsolve solution) as
little-endian float64 (complex: real and imaginary part interleaved).
cg_count.txt holds the iteration count of a plain transcription of the
conjugate gradient loop on the 64 x 64 Laplacian with b = A 1, tol 1e-8.
"""
import os
import sys

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
os.environ.setdefault("OMP_NUM_THREADS", "1")

import numpy as np
import scipy.io
import scipy.sparse as sp
import scipy.sparse.linalg as spla

out = sys.argv[1]
rng = np.random.default_rng(29)


def lap1d(n):
    return sp.diags([-np.ones(n - 1), 2 * np.ones(n), -np.ones(n - 1)], [-1, 0, 1])


def lap2d(n):
    i = sp.identity(n)
    return (sp.kron(lap1d(n), i) + sp.kron(i, lap1d(n))).tocsr()


def lap3d(n):
    i = sp.identity(n)
    l2 = lap2d(n)
    return (sp.kron(l2, i) + sp.kron(sp.identity(n * n), lap1d(n))).tocsr()


def convdiff2d(n, peclet):
    h = 1.0 / (n + 1)
    c1 = sp.diags([-np.ones(n - 1), np.ones(n - 1)], [-1, 1]) * (peclet * h / 2)
    i = sp.identity(n)
    return (lap2d(n) + sp.kron(c1, i) + sp.kron(i, 0.5 * c1)).tocsr()


def varcoef2d(n):
    # -div(k grad u) with k from 1 to 100 on a uniform grid, five-point stencil.
    x = (np.arange(n + 1) + 0.5) / (n + 1)
    kx = 1 + 99 * np.outer(np.ones(n), x) ** 2
    rows, cols, vals = [], [], []
    idx = lambda a, b: a * n + b
    for a in range(n):
        for b in range(n):
            diag = 0.0
            for da, db, k in ((0, -1, kx[a, b]), (0, 1, kx[a, b + 1]), (-1, 0, kx[max(a - 1, 0), b]), (1, 0, kx[a, b])):
                diag += k
                aa, bb = a + da, b + db
                if 0 <= aa < n and 0 <= bb < n:
                    rows.append(idx(a, b)); cols.append(idx(aa, bb)); vals.append(-k)
            rows.append(idx(a, b)); cols.append(idx(a, b)); vals.append(diag)
    m = sp.csr_matrix((vals, (rows, cols)), shape=(n * n, n * n))
    return ((m + m.T) / 2).tocsr()


def p1_mesh():
    import gmsh
    gmsh.initialize(["-nopopup"])
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.model.add("square")
    gmsh.model.occ.addRectangle(0, 0, 0, 1, 1)
    gmsh.model.occ.synchronize()
    gmsh.option.setNumber("Mesh.MeshSizeMax", 0.06)
    gmsh.model.mesh.generate(2)
    tags, coords, _ = gmsh.model.mesh.getNodes()
    xy = coords.reshape(-1, 3)[:, :2]
    index = {t: k for k, t in enumerate(tags)}
    etypes, _, enodes = gmsh.model.mesh.getElements(2)
    tri = np.array([index[t] for t in enodes[0]]).reshape(-1, 3)
    gmsh.finalize()
    return xy, tri


def p1_poisson(xy, tri):
    n = len(xy)
    K = sp.lil_matrix((n, n))
    for t in tri:
        p = xy[t]
        B = np.array([[p[1, 0] - p[0, 0], p[2, 0] - p[0, 0]], [p[1, 1] - p[0, 1], p[2, 1] - p[0, 1]]])
        area = abs(np.linalg.det(B)) / 2
        G = np.linalg.solve(B.T, np.array([[-1, 1, 0], [-1, 0, 1]]))
        K[np.ix_(t, t)] += area * G.T @ G
    # Dirichlet rows on x = 0 fixed by a unit diagonal (rows and columns removed).
    fixed = np.where(xy[:, 0] < 1e-12)[0]
    keep = np.setdiff1d(np.arange(n), fixed)
    return K.tocsr()[keep][:, keep].tocsr()


def p1_elasticity(xy, tri, E=1.0, nu=0.3):
    n = len(xy)
    lam = E * nu / ((1 + nu) * (1 - 2 * nu))
    mu = E / (2 * (1 + nu))
    D = np.array([[lam + 2 * mu, lam, 0], [lam, lam + 2 * mu, 0], [0, 0, mu]])
    K = sp.lil_matrix((2 * n, 2 * n))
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
        K[np.ix_(dofs, dofs)] += area * S.T @ D @ S
    fixed = np.where(xy[:, 0] < 1e-12)[0]
    fixed_dofs = np.ravel([[2 * v, 2 * v + 1] for v in fixed])
    keep = np.setdiff1d(np.arange(2 * n), fixed_dofs)
    return K.tocsr()[keep][:, keep].tocsr()


def write(name, A, b):
    A = sp.csr_matrix(A)
    scipy.io.mmwrite(os.path.join(out, name + ".mtx"), A, symmetry="general")
    x = spla.spsolve(A.tocsc(), b)
    for suffix, v in (("_b", b), ("_x", x)):
        v = np.asarray(v)
        if np.iscomplexobj(v):
            v = np.column_stack([v.real, v.imag]).ravel()
        v.astype("<f8").tofile(os.path.join(out, name + suffix + ".bin"))


def cg_count(A, b, tol, max_iter=1000, res_directly=50):
    # The loop of the solver with the identity preconditioner and the rule
    # relative to ||r0||, residual recomputed every res_directly iterations.
    x = np.zeros_like(b)
    r = b - A @ x
    threshold = tol * np.linalg.norm(r)
    p = r.copy()
    rho = r @ p
    i = 0
    converged = threshold > np.linalg.norm(r)
    while i < max_iter and not converged:
        i += 1
        q = A @ p
        alpha = rho / (p @ q)
        x = x + alpha * p
        r = r - alpha * q if i % res_directly else b - A @ x
        norm = np.linalg.norm(r)
        z = r
        rho_old, rho = rho, r @ z
        p = (rho / rho_old) * p + z
        converged = threshold > norm
    return i


n = 24
L2 = lap2d(n)
N = L2.shape[0]
write("lap2d", L2, rng.standard_normal(N))
write("lap3d", lap3d(8), rng.standard_normal(8 ** 3))
write("convdiff", convdiff2d(n, 40.0), rng.standard_normal(N))
xy, tri = p1_mesh()
P = p1_poisson(xy, tri)
write("poisson", P, rng.standard_normal(P.shape[0]))
E = p1_elasticity(xy, tri)
write("elasticity", E, rng.standard_normal(E.shape[0]))
# Hermitian positive definite: the Laplacian plus a skew-symmetric imaginary part.
S = sp.diags([np.ones(N - 1)], [1])
H = (L2 + 0.5 * sp.identity(N) + 0.2j * (S - S.T)).tocsr()
write("hermitian", H, rng.standard_normal(N) + 1j * rng.standard_normal(N))
# Symmetric indefinite: the Laplacian shifted between its eigenvalues.
eig = np.sort(np.linalg.eigvalsh(L2.toarray()))
shift = (eig[5] + eig[6]) / 2
write("indefinite", (L2 - shift * sp.identity(N)).tocsr(), rng.standard_normal(N))
write("varcoef", varcoef2d(n), rng.standard_normal(N))
# Complex symmetric Helmholtz-type K - k^2 M + i sigma M with a lumped mass.
M = sp.identity(N) / (n + 1) ** 2
CS = (L2 * (n + 1) ** 2 - 30.0 * M * (n + 1) ** 2 + 5j * M * (n + 1) ** 2).tocsr()
write("complexsym", CS, rng.standard_normal(N) + 1j * rng.standard_normal(N))

# The 2-D Laplacian on two refinements, for iteration counts under refinement.
for m in (64, 128):
    write("lap2d_%d" % m, lap2d(m), rng.standard_normal(m * m))

L64 = lap2d(64)
with open(os.path.join(out, "cg_count.txt"), "w") as f:
    f.write(str(cg_count(L64, L64 @ np.ones(L64.shape[0]), 1e-8)))
