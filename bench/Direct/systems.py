"""Test systems of the factorisation benchmarks, as scipy CSR matrices, and
their MatrixMarket files."""
import numpy as np
import scipy.sparse as sp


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
