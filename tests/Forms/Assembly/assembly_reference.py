"""Reference matrices of the assembly tests, independent of the code under test.

  mesh DIR      gmsh meshes: unit square TRIA3/TRIA6, unit cube TET4/TET10
  compare DIR   stiffness and mass from gmsh's Lagrange basis on each mesh,
                assembled with scipy COO -> CSR, against the matrices the test
                exported (matched through the node coordinates)
  dirichlet DIR the Laplace problem with u = x^2 - y^2 on the boundary of the
                square, eliminated and solved with scipy's spsolve, against the
                eliminated and the penalty solution of the test
"""
import sys

import gmsh
import numpy as np
import scipy.sparse as sp
import scipy.sparse.linalg as spla

MESHES = [("square_p1", 2, 1, 0.12), ("square_p2", 2, 2, 0.2), ("cube_p1", 3, 1, 0.3), ("cube_p2", 3, 2, 0.45)]


def make_meshes(d):
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    for name, dim, order, size in MESHES:
        gmsh.model.add(name)
        if dim == 2:
            gmsh.model.occ.addRectangle(0, 0, 0, 1, 1)
        else:
            gmsh.model.occ.addBox(0, 0, 0, 1, 1, 1)
        gmsh.model.occ.synchronize()
        tags = [t for _, t in gmsh.model.getEntities(dim)]
        gmsh.model.setPhysicalName(dim, gmsh.model.addPhysicalGroup(dim, tags), "domain")
        gmsh.option.setNumber("Mesh.MeshSizeMax", size)
        gmsh.option.setNumber("Mesh.ElementOrder", order)
        gmsh.option.setNumber("Mesh.MshFileVersion", 2.2)
        gmsh.model.mesh.generate(dim)
        gmsh.write(f"{d}/{name}.msh")
        gmsh.model.remove()
    gmsh.finalize()


def reference(path, dim):
    """Node coordinates and the stiffness and mass matrices by gmsh node."""
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.open(path)
    ntags, coords, _ = gmsh.model.mesh.getNodes()
    order = np.argsort(ntags)
    xyz = coords.reshape(-1, 3)[order]
    etype = gmsh.model.mesh.getElementTypes(dim)[0]
    _, enodes = gmsh.model.mesh.getElementsByType(etype)
    pts, w = gmsh.model.mesh.getIntegrationPoints(etype, "Gauss6")
    _, n, _ = gmsh.model.mesh.getBasisFunctions(etype, pts, "Lagrange")
    _, dn, _ = gmsh.model.mesh.getBasisFunctions(etype, pts, "GradLagrange")
    gmsh.finalize()
    nq = len(w)
    nb = n.size // nq
    n = n.reshape(nq, nb)
    dn = dn.reshape(nq, nb, 3)[:, :, :dim]
    conn = order[np.searchsorted(ntags[order], enodes)].reshape(-1, nb)
    x = xyz[conn][:, :, :dim]
    jac = np.einsum("eaj,qak->eqjk", x, dn)  # dx_j / du_k
    det = np.abs(np.linalg.det(jac))
    inv = np.linalg.inv(jac)  # du_k / dx_j
    grad = np.einsum("qak,eqkj->eqaj", dn, inv)
    ke = np.einsum("q,eq,eqaj,eqbj->eab", w, det, grad, grad)
    me = np.einsum("q,eq,qa,qb->eab", w, det, n, n)
    rows = np.repeat(conn, nb, axis=1).ravel()
    cols = np.tile(conn, (1, nb)).ravel()
    size = len(xyz)
    k = sp.coo_matrix((ke.ravel(), (rows, cols)), shape=(size, size)).tocsr()
    m = sp.coo_matrix((me.ravel(), (rows, cols)), shape=(size, size)).tocsr()
    return xyz, k, m


def node_of_eqn(d, name, xyz):
    """Per equation of the test its gmsh node (by coordinates) and dof."""
    eqn = np.fromfile(f"{d}/{name}.eqns").reshape(-1, 4)
    key = {tuple(np.round(p, 9)): i for i, p in enumerate(xyz)}
    nodes = np.array([key[tuple(np.round(p, 9))] for p in eqn[:, :3]])
    shift = np.abs(xyz[nodes] - eqn[:, :3]).max()
    if shift > 0:
        print(f"{name}: node coordinates differ by up to {shift:.3g}")
    return nodes, eqn[:, 3].astype(int)


def exported(d, name, size):
    t = np.fromfile(f"{d}/{name}").reshape(-1, 3)
    return sp.coo_matrix((t[:, 2], (t[:, 0].astype(int), t[:, 1].astype(int))), shape=(size, size)).toarray()


def compare(d):
    # The tabulated triangle and tetrahedron rules are exact to rounding.
    tolerance = {2: 1e-12, 3: 1e-12}
    status = 0
    for name, dim, _, _ in MESHES:
        xyz, k, m = reference(f"{d}/{name}.msh", dim)
        nodes, _ = node_of_eqn(d, name, xyz)
        size = len(nodes)
        if size != len(xyz):
            sys.exit(f"{name}: {size} equations for {len(xyz)} nodes")
        for kind, ref in (("stiffness", k), ("mass", m)):
            ours = exported(d, f"{name}.{kind}", size)
            expected = ref.toarray()[np.ix_(nodes, nodes)]
            err = np.abs(ours - expected).max() / np.abs(expected).max()
            print(f"{name} {kind}: relative difference {err:.3g}")
            status = status or int(err > tolerance[dim])
    # Vector mass of two components: kron(M, I2) in the interleaved order.
    xyz, _, m = reference(f"{d}/square_p1.msh", 2)
    nodes, dofs = node_of_eqn(d, "square_p1_dofs2", xyz)
    ours = exported(d, "square_p1_dofs2.mass", len(nodes))
    expected = sp.kron(m, sp.identity(2)).toarray()[np.ix_(2 * nodes + dofs, 2 * nodes + dofs)]
    err = np.abs(ours - expected).max() / np.abs(expected).max()
    print(f"vector mass: relative difference {err:.3g}")
    status = status or int(err > tolerance[2])
    sys.exit(status)


def dirichlet(d):
    xyz, k, _ = reference(f"{d}/square_p1.msh", 2)
    x, y = xyz[:, 0], xyz[:, 1]
    fixed = np.isclose(x, 0) | np.isclose(x, 1) | np.isclose(y, 0) | np.isclose(y, 1)
    free = ~fixed
    u = x**2 - y**2
    ref = u.copy()
    ref[free] = spla.spsolve(k[free][:, free].tocsc(), -k[free][:, fixed] @ u[fixed])
    status = 0
    for kind, tol in (("eliminated", 1e-10), ("penalty", 1e-8)):
        nodes, _ = node_of_eqn(d, "dirichlet", xyz)
        ours = np.fromfile(f"{d}/dirichlet.{kind}")
        err = np.abs(ours - ref[nodes]).max()
        print(f"{kind}: largest difference {err:.3g}")
        status = status or int(err > tol)
    sys.exit(status)


if __name__ == "__main__":
    {"mesh": make_meshes, "compare": compare, "dirichlet": dirichlet}[sys.argv[1]](sys.argv[2])
