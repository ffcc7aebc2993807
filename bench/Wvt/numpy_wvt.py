#!/usr/bin/python3
"""The wvt totals and nodal fields of a HEXA8 mesh in vectorised numpy, as
the reference of the wvt benchmark: trilinear fields, 2 x 2 x 2 Gauss
points, the analytic axial flow PROFILE at each element's midpoint, the
eight output fields as dV-weighted nodal means.

usage: numpy_wvt.py PRIMARY SECONDARY RHO VP_REAL VP_IMAG MEANVEL PROFILE
Prints the totals as JSON (vol, R, up, deltaPhi, factor).
"""
import json
import sys

import h5py
import numpy as np

CORNERS = np.array([[-1, -1, -1], [1, -1, -1], [1, 1, -1], [-1, 1, -1],
                    [-1, -1, 1], [1, -1, 1], [1, 1, 1], [-1, 1, 1]], dtype=float)


def read(path):
    with h5py.File(path, "r") as f:
        coords = f["Mesh/Nodes/Coordinates"][()]
        conn = f["Mesh/Elements/Connectivity"][()].astype(np.int64) - 1
        g = f["Results/Mesh/MultiStep_1/Step_1/fluidMechVelocity/fluid/Nodes"]
        nodes = f["Mesh/Regions/fluid/Nodes"][()].astype(np.int64) - 1
        u = np.zeros((len(coords), 3), dtype=complex)
        u[nodes] = g["Real"][()] + 1j * g["Imag"][()]
    return coords, conn, u


def main(primary, secondary, rho, vp_re, vp_im, mean_vel, profile):
    rho, mean_vel, vp = float(rho), float(mean_vel), complex(float(vp_re), float(vp_im))
    coords, conn, u1n = read(primary)
    _, _, u2n = read(secondary)
    g = 1 / np.sqrt(3.0)
    xi = np.array([[a, b, c] for a in (-g, g) for b in (-g, g) for c in (-g, g)])
    # N[q, i] and dN[q, i, l] on the reference cube; weights 1.
    n = np.prod(1 + xi[:, None, :] * CORNERS[None, :, :], axis=2) / 8
    dn = np.empty((8, 8, 3))
    for l in range(3):
        other = [m for m in range(3) if m != l]
        dn[:, :, l] = CORNERS[None, :, l] * np.prod(
            1 + xi[:, None, other] * CORNERS[None, :, other], axis=2) / 8
    x = coords[conn]                                   # E x 8 x 3
    jac = np.einsum("qil,eim->eqml", dn, x)            # J[e,q,m,l] = dx_m / dxi_l
    det = np.linalg.det(jac)
    inv = np.linalg.inv(jac)                           # inv[e,q,l,m]
    dndx = np.einsum("qil,eqlm->eqim", dn, inv)        # dN_i / dx_m
    u1e, u2e = u1n[conn], u2n[conn]                    # E x 8 x 3
    u1 = np.einsum("qi,eic->eqc", n, u1e)
    u2 = np.einsum("qi,eic->eqc", n, u2e)
    grad = np.einsum("eqim,eic->eqcm", dndx, u1e)      # G_c[m]
    mid = x.mean(axis=1)
    xm, ym, zm = mid.T
    v = np.zeros((len(conn), 3))
    v[:, 2] = eval(profile, {"x": xm, "y": ym, "z": zm, "np": np})
    w = -2 * rho * np.einsum("eqk,eqkj->eqj", u2, grad)
    f = -rho * np.einsum("em,eqjm->eqj", v, grad)
    dv = det                                           # Gauss weights 1
    vw = np.einsum("ej,eqj->eq", v, w)
    totals = {"vol": dv.sum(), "R": (v.sum(axis=1)[:, None] * dv).sum(),
              "up": complex((vw * dv).sum()),
              "deltaPhi": (np.einsum("ej,eqj->eq", v, (w / vp).imag) * dv).sum()}
    # The eight fields at the nodes: contributions dV-weighted, per node.
    parts = [w, np.broadcast_to(v[:, None, :], w.shape), vw[..., None], w / vp,
             (vw / vp)[..., None], u1, u2, f]
    weight = np.zeros(len(coords))
    np.add.at(weight, conn, np.repeat(dv.sum(axis=1, keepdims=True), 8, axis=1))
    fields = []
    for p in parts:
        per_elem = np.einsum("eqc,eq->ec", p, dv)
        acc = np.zeros((len(coords), p.shape[2]), dtype=complex)
        np.add.at(acc, conn, np.repeat(per_elem[:, None, :], 8, axis=1))
        fields.append(acc / np.where(weight > 0, weight, 1)[:, None])
    print(json.dumps({"vol": totals["vol"], "R": totals["R"],
                      "up": [totals["up"].real, totals["up"].imag],
                      "deltaPhi": totals["deltaPhi"],
                      "factor": mean_vel * totals["vol"] / totals["R"],
                      "checksum": float(sum(np.abs(a).sum() for a in fields))}))


if __name__ == "__main__":
    main(*sys.argv[1:8])
