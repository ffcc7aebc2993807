"""Checks the grid-information results of GridInfoResultsTest with h5py
against numpy: Jacobian determinants at the element centres, volumes, areas,
aspect ratios, local directions, surface normals and the directions of the
default coordinate system and of a cylindrical one.

Usage: check_grid_info_results.py <file.vrt> <system name>
"""
import itertools
import sys

import h5py
import numpy as np

NODES = np.array([[0, 0, 0], [2, 0, 0], [2.2, 1, 0], [0, 1.1, 0], [0, 0, 1], [2, 0, 1.3],
                  [2.1, 1, 1.2], [0, 1, 1], [3, 0, 0], [4, 0, 0], [3, 1.5, 0], [3, 0, 0.7]])
HEX = NODES[0:8]
TET = NODES[8:12]
FACE = NODES[[0, 1, 5, 4]]
# Reference corners of the trilinear hexahedron on [-1, 1]^3.
HEX_REF = np.array([[-1, -1, -1], [1, -1, -1], [1, 1, -1], [-1, 1, -1],
                    [-1, -1, 1], [1, -1, 1], [1, 1, 1], [-1, 1, 1]], dtype=float)


def hex_jacobian(xi):
    """J[i][j] = d x_i / d xi_j of the trilinear map."""
    jac = np.zeros((3, 3))
    for node, ref in zip(HEX, HEX_REF):
        for j in range(3):
            grad = ref[j] / 8.0
            for k in range(3):
                if k != j:
                    grad *= 1 + ref[k] * xi[k]
            jac[:, j] += node * grad
    return jac


def hex_volume():
    g = 1 / np.sqrt(3)
    return sum(np.linalg.det(hex_jacobian(p)) for p in itertools.product((-g, g), repeat=3))


def edge_ratio(points, edges):
    lengths = [np.linalg.norm(points[a] - points[b]) for a, b in edges]
    return max(lengths) / min(lengths)


HEX_EDGES = [(0, 1), (1, 2), (2, 3), (3, 0), (4, 5), (5, 6), (6, 7), (7, 4), (0, 4), (1, 5), (2, 6), (3, 7)]
TET_EDGES = [(0, 1), (1, 2), (2, 0), (0, 3), (1, 3), (2, 3)]


def main(path, system):
    errors = []

    def close(what, got, want, tol=1e-12):
        got = np.asarray(got, dtype=float).ravel()
        want = np.asarray(want, dtype=float).ravel()
        if got.shape != want.shape or not np.allclose(got, want, rtol=tol, atol=tol):
            errors.append("%s: file %s, numpy %s" % (what, got.tolist(), want.tolist()))

    with h5py.File(path, "r") as f:
        step = f["Results/Mesh/MultiStep_0/Step_0"]

        def value(name, region):
            return step["%s/%s/Elements/Real" % (name, region)][()]

        jac_hex = hex_jacobian(np.zeros(3))
        tet_edges = (TET[1:] - TET[0]).T
        close("Jacobian hex", value("Jacobian", "hex"), np.linalg.det(jac_hex))
        close("Jacobian tet", value("Jacobian", "tet"), np.linalg.det(tet_edges))
        close("volume hex", value("volume", "hex"), hex_volume())
        close("volume tet", value("volume", "tet"), abs(np.linalg.det(tet_edges)) / 6)
        close("aspectRatio hex", value("aspectRatio", "hex"), edge_ratio(HEX, HEX_EDGES))
        close("aspectRatio tet", value("aspectRatio", "tet"), edge_ratio(TET, TET_EDGES))
        inv = np.linalg.inv(jac_hex)
        for k, name in enumerate(("xi", "eta", "zeta")):
            close(name + " hex", value(name, "hex"), inv[k] / np.linalg.norm(inv[k]))
        for d, name in enumerate(("x", "y", "z")):
            close("CooSy %s hex" % name, value("CooSy-%s-%s" % (system, name), "hex"), np.eye(3)[d])
        # The cylindrical system "cyl" about the axis (1, 0.5, z): e_r, e_phi
        # and e_z at each element's mid point (the mean of its vertices for
        # these linear shapes).
        for region, nodes in (("hex", HEX), ("tet", TET)):
            mid = nodes.mean(axis=0)
            radial = np.array([mid[0] - 1.0, mid[1] - 0.5, 0.0])
            e_r = radial / np.linalg.norm(radial)
            axis = np.array([0.0, 0.0, 1.0])
            for name, want in (("r", e_r), ("phi", np.cross(axis, e_r)), ("z", axis)):
                close("CooSy cyl %s %s" % (name, region), value("CooSy-cyl-%s" % name, region), want)
        # The face: area of the planar trapezoid, normal along -y (d/dxi x d/deta).
        close("area face", value("area", "face"), 2 * (1 + 1.3) / 2)
        tangents = (FACE[1] - FACE[0] + FACE[2] - FACE[3], FACE[3] - FACE[0] + FACE[2] - FACE[1])
        normal = np.cross(*tangents)
        close("SurfaceNormal face", value("SurfaceNormal", "face"), normal / np.linalg.norm(normal))
        if "SurfaceNormal" in step and "hex" in step["SurfaceNormal"]:
            errors.append("SurfaceNormal on a volume region")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
