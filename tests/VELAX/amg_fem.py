"""P1 finite-element matrices on a gmsh unit cube and the edge-element
model problem of a structured grid, for the multigrid tests.

Usage: amg_fem.py OUTDIR PART   (PART: poisson, elastic or curl)

Every matrix NAME is written as NAME_rp, NAME_ci, NAME_val (compressed rows,
the diagonal first in every row, little-endian float64):
  poisson_K   P1 Laplacian of the cube at mesh size h / 2^K, Dirichlet
              nodes at x = 0 removed;
  elastic_K   P1 linear elasticity on the same mesh, three unknowns per
              node numbered node-major, the same nodes removed;
  curl_K      C^T C + 0.01 I on the edges of a structured grid of m^3
              nodes (C the face-edge incidence), with curlaux_K = G^T G + I
              (G the edge-node incidence) and curledges_K, the two node
              numbers (from 1) of every edge.
"""
import sys

import numpy as np
import scipy.sparse as sp

from amg_reference import diag_first

out, part = sys.argv[1], sys.argv[2]


def write_csr(name, a):
    a = sp.csr_matrix(a)
    a.sum_duplicates()
    rp, ci, val = diag_first(a)
    for suffix, data in (("_rp", rp), ("_ci", ci), ("_val", val)):
        np.asarray(data, dtype="<f8").tofile(f"{out}/{name}{suffix}")


def cube_mesh(h):
    import gmsh
    gmsh.initialize(["-nopopup"])
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.model.add("cube")
    gmsh.model.occ.addBox(0, 0, 0, 1, 1, 1)
    gmsh.model.occ.synchronize()
    gmsh.option.setNumber("Mesh.MeshSizeMax", h)
    gmsh.option.setNumber("Mesh.MeshSizeMin", h)
    gmsh.model.mesh.generate(3)
    tags, coords, _ = gmsh.model.mesh.getNodes()
    xyz = coords.reshape(-1, 3)
    index = {t: k for k, t in enumerate(tags)}
    _, _, enodes = gmsh.model.mesh.getElements(3)
    tet = np.array([index[t] for t in enodes[0]]).reshape(-1, 4)
    gmsh.finalize()
    return xyz, tet


def gradients(xyz, tet):
    """Per tetrahedron its volume and the gradients of the four hat functions."""
    p = xyz[tet]
    J = np.stack([p[:, 1] - p[:, 0], p[:, 2] - p[:, 0], p[:, 3] - p[:, 0]], axis=2)
    vol = np.abs(np.linalg.det(J)) / 6
    ref = np.array([[-1.0, 1, 0, 0], [-1.0, 0, 1, 0], [-1.0, 0, 0, 1]])
    G = np.linalg.solve(np.transpose(J, (0, 2, 1)), np.broadcast_to(ref, (len(tet), 3, 4)))
    return vol, G


def assemble(n, dofs, blocks):
    rows = np.repeat(dofs, dofs.shape[1], axis=1).ravel()
    cols = np.tile(dofs, (1, dofs.shape[1])).ravel()
    return sp.csr_matrix((blocks.ravel(), (rows, cols)), shape=(n, n))


def poisson(xyz, tet):
    vol, G = gradients(xyz, tet)
    blocks = vol[:, None, None] * np.einsum("eki,ekj->eij", G, G)
    return assemble(len(xyz), tet, blocks)


def elasticity(xyz, tet, E=1.0, nu=0.3):
    lam = E * nu / ((1 + nu) * (1 - 2 * nu))
    mu = E / (2 * (1 + nu))
    D = np.diag([lam + 2 * mu] * 3 + [mu] * 3)
    D[:3, :3] += lam * (np.ones((3, 3)) - np.eye(3))
    vol, G = gradients(xyz, tet)
    S = np.zeros((len(tet), 6, 12))
    for v in range(4):
        gx, gy, gz = G[:, 0, v], G[:, 1, v], G[:, 2, v]
        c = 3 * v
        S[:, 0, c], S[:, 1, c + 1], S[:, 2, c + 2] = gx, gy, gz
        S[:, 3, c], S[:, 3, c + 1] = gy, gx
        S[:, 4, c + 1], S[:, 4, c + 2] = gz, gy
        S[:, 5, c], S[:, 5, c + 2] = gz, gx
    blocks = vol[:, None, None] * np.einsum("eki,kl,elj->eij", S, D, S)
    dofs = (3 * tet[:, :, None] + np.arange(3)).reshape(len(tet), 12)
    return assemble(3 * len(xyz), dofs, blocks)


def structured_edges(m):
    """Edges (node pairs) and faces (edge lists with signs) of an m^3 grid."""
    node = lambda i, j, k: i + m * (j + m * k)
    edges, index = [], {}
    for k in range(m):
        for j in range(m):
            for i in range(m):
                for d, (a, b, c) in enumerate(((1, 0, 0), (0, 1, 0), (0, 0, 1))):
                    if i + a < m and j + b < m and k + c < m:
                        index[(i, j, k, d)] = len(edges)
                        edges.append((node(i, j, k), node(i + a, j + b, k + c)))
    G = sp.lil_matrix((len(edges), m ** 3))
    for e, (a, b) in enumerate(edges):
        G[e, a], G[e, b] = -1.0, 1.0
    faces = []
    for (i, j, k, d), e in index.items():
        for d2 in range(d + 1, 3):
            off = [(1, 0, 0), (0, 1, 0), (0, 0, 1)]
            a, b = off[d], off[d2]
            if (i + b[0], j + b[1], k + b[2], d) in index and (i + a[0], j + a[1], k + a[2], d2) in index \
                    and (i, j, k, d2) in index:
                faces.append([(e, 1.0), (index[(i + a[0], j + a[1], k + a[2], d2)], 1.0),
                              (index[(i + b[0], j + b[1], k + b[2], d)], -1.0), (index[(i, j, k, d2)], -1.0)])
    C = sp.lil_matrix((len(faces), len(edges)))
    for f, entries in enumerate(faces):
        for e, s in entries:
            C[f, e] = s
    return np.array(edges), sp.csr_matrix(G), sp.csr_matrix(C)


h = 0.15 if part == "poisson" else 0.2
for level in range(3 if part in ("poisson", "elastic") else 0):
    xyz, tet = cube_mesh(h / 2 ** level)
    keep = np.where(xyz[:, 0] > 1e-12)[0]
    write_csr(f"poisson_{level}", poisson(xyz, tet)[keep][:, keep])
    if part == "elastic":
        kept_dofs = (3 * keep[:, None] + np.arange(3)).ravel()
        write_csr(f"elastic_{level}", elasticity(xyz, tet)[kept_dofs][:, kept_dofs])

for level, m in enumerate((9, 17) if part == "curl" else ()):
    edges, G, C = structured_edges(m)
    curl = C.T @ C + 0.01 * sp.identity(len(edges))
    write_csr(f"curl_{level}", curl)
    write_csr(f"curlaux_{level}", G.T @ G + sp.identity(m ** 3))
    np.asarray(edges + 1, dtype="<f8").tofile(f"{out}/curledges_{level}")
