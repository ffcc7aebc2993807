"""Model systems and the MatrixMarket writer shared by the solver benchmarks.
Import it before numpy: it first fixes the thread count of OpenMP and
OpenBLAS (OMP_NUM_THREADS, default 1) for both sides of a comparison."""
import os

threads = os.environ.get("OMP_NUM_THREADS", "1")
os.environ["OMP_NUM_THREADS"] = threads
os.environ["OPENBLAS_NUM_THREADS"] = threads

import numpy as np  # noqa: E402
import scipy.sparse as sp  # noqa: E402


def lap1d(n):
    return sp.diags([-np.ones(n - 1), 2 * np.ones(n), -np.ones(n - 1)], [-1, 0, 1])


def lap3d(n):
    """The 7-point Laplacian on an n^3 grid."""
    i = sp.identity(n)
    l1 = lap1d(n)
    return (sp.kron(sp.kron(l1, i), i) + sp.kron(sp.kron(i, l1), i) + sp.kron(sp.kron(i, i), l1)).tocsr()


def convdiff2d(n, peclet=100.0):
    """2-D convection-diffusion on an n^2 grid, central differences."""
    h = 1.0 / (n + 1)
    i = sp.identity(n)
    c1 = sp.diags([-np.ones(n - 1), np.ones(n - 1)], [-1, 1]) * (peclet * h / 2)
    return (sp.kron(lap1d(n), i) + sp.kron(i, lap1d(n)) + sp.kron(c1, i) + sp.kron(i, 0.5 * c1)).tocsr()


def write_mtx(path, A, symmetric=False):
    """A real coordinate file; a symmetric one holds the lower triangle."""
    A = sp.tril(A).tocoo() if symmetric else A.tocoo()
    with open(path, "w") as f:
        f.write(f"%%MatrixMarket matrix coordinate real {'symmetric' if symmetric else 'general'}\n")
        f.write(f"{A.shape[0]} {A.shape[1]} {A.nnz}\n")
        np.savetxt(f, np.column_stack([A.row + 1, A.col + 1, A.data]), fmt="%d %d %.17g")


def square_mesh(h):
    """The nodes (n x 2) and triangles (0-based) of a gmsh mesh of the unit
    square with mesh size h."""
    import gmsh
    gmsh.initialize(["-nopopup"])
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.model.add("square")
    gmsh.model.occ.addRectangle(0, 0, 0, 1, 1)
    gmsh.model.occ.synchronize()
    gmsh.option.setNumber("Mesh.MeshSizeMax", h)
    gmsh.model.mesh.generate(2)
    tags, coords, _ = gmsh.model.mesh.getNodes()
    xy = coords.reshape(-1, 3)[:, :2]
    index = np.zeros(int(tags.max()) + 1, dtype=np.int64)
    index[tags.astype(np.int64)] = np.arange(len(tags))
    _, _, enodes = gmsh.model.mesh.getElements(2)
    tri = index[enodes[0].astype(np.int64)].reshape(-1, 3)
    gmsh.finalize()
    return xy, tri


def triangle_gradients(xy, tri):
    """The areas and the gradients (e x 2 x 3) of the P1 shape functions."""
    p = xy[tri]
    B = np.stack([p[:, 1] - p[:, 0], p[:, 2] - p[:, 0]], axis=2)  # the edge vectors as columns
    area = np.abs(np.linalg.det(B)) / 2
    G = np.linalg.solve(np.transpose(B, (0, 2, 1)), np.array([[-1.0, 1, 0], [-1, 0, 1]])[None])
    return area, G


def elasticity(h, E=1.0, nu=0.3):
    """P1 plane elasticity on a gmsh mesh of the unit square (mesh size h),
    clamped at x = 0: symmetric positive definite."""
    xy, tri = square_mesh(h)
    lam = E * nu / ((1 + nu) * (1 - 2 * nu))
    mu = E / (2 * (1 + nu))
    D = np.array([[lam + 2 * mu, lam, 0], [lam, lam + 2 * mu, 0], [0, 0, mu]])
    area, G = triangle_gradients(xy, tri)
    S = np.zeros((len(tri), 3, 6))
    S[:, 0, 0::2] = G[:, 0]
    S[:, 1, 1::2] = G[:, 1]
    S[:, 2, 0::2] = G[:, 1]
    S[:, 2, 1::2] = G[:, 0]
    Ke = area[:, None, None] * np.einsum("eki,kl,elj->eij", S, D, S)
    dofs = np.stack([2 * tri, 2 * tri + 1], axis=2).reshape(-1, 6)
    rows = np.repeat(dofs, 6, axis=1).ravel()
    cols = np.tile(dofs, (1, 6)).ravel()
    n = 2 * len(xy)
    K = sp.csr_matrix((Ke.ravel(), (rows, cols)), shape=(n, n))
    fixed = np.where(xy[:, 0] < 1e-12)[0]
    keep = np.setdiff1d(np.arange(n), np.concatenate([2 * fixed, 2 * fixed + 1]))
    K = K[keep][:, keep].tocsr()
    return ((K + K.T) / 2).tocsr()


def poisson_pencil(h):
    """The P1 stiffness and consistent mass matrices of the Laplacian on a
    gmsh mesh of the unit square (mesh size h), the nodes at x = 0 removed:
    both symmetric positive definite."""
    xy, tri = square_mesh(h)
    area, G = triangle_gradients(xy, tri)
    Ke = area[:, None, None] * np.einsum("eki,ekj->eij", G, G)
    Me = area[:, None, None] * (np.ones((3, 3)) + np.eye(3))[None] / 12
    rows = np.repeat(tri, 3, axis=1).ravel()
    cols = np.tile(tri, (1, 3)).ravel()
    n = len(xy)
    keep = np.where(xy[:, 0] >= 1e-12)[0]
    K = sp.csr_matrix((Ke.ravel(), (rows, cols)), shape=(n, n))[keep][:, keep]
    M = sp.csr_matrix((Me.ravel(), (rows, cols)), shape=(n, n))[keep][:, keep]
    return ((K + K.T) / 2).tocsr(), ((M + M.T) / 2).tocsr()
