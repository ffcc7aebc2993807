#!/usr/bin/python3
"""numpy reference of the wvt totals for affine mode fields on a box mesh.

usage: wvt_reference.py PRIMARY SECONDARY RHO VP_REAL VP_IMAG MEANVEL PROFILE
  PROFILE is a Python expression in x, y, z: the axial mean velocity,
  evaluated at each element's midpoint. Prints JSON: per step
  {"freq", "vol", "R", "up": [re, im], "deltaPhi", "meanVel", "factor",
   "W": per element [[re, im] x 3]} for the fluid region.

With u1 = A x + b and u2 = C x + d (affine, exact on trilinear elements)
grad u1 = A and W = -2 rho A^T u2 is affine, so on each box element
  int_e V . W dV = V(c_e) . W(c_e) vol_e
with c_e the element midpoint: the sums below are exact.
"""
import json
import sys

import h5py
import numpy as np


def read(path):
    with h5py.File(path, "r") as f:
        coords = f["Mesh/Nodes/Coordinates"][()]
        conn = f["Mesh/Elements/Connectivity"][()]
        elems = f["Mesh/Regions/fluid/Elements"][()]
        nodes = f["Mesh/Regions/fluid/Nodes"][()]
        ms = f["Results/Mesh/MultiStep_1"]
        desc = ms["ResultDescription/fluidMechVelocity"]
        steps = list(zip(desc["StepNumbers"][()], desc["StepValues"][()]))
        values = {}
        for s, _ in steps:
            g = ms["Step_%d/fluidMechVelocity/fluid/Nodes" % s]
            values[int(s)] = g["Real"][()] + 1j * g["Imag"][()]
    return coords, conn, elems, nodes, steps, values


def main(primary, secondary, rho, vp_re, vp_im, mean_vel, profile):
    rho, mean_vel = float(rho), float(mean_vel)
    vp = complex(float(vp_re), float(vp_im))
    coords, conn, elems, nodes, steps, u1 = read(primary)
    _, _, _, _, _, u2 = read(secondary)
    position = {int(n): i for i, n in enumerate(nodes)}
    out = []
    for s, freq in steps:
        vol = R = dphi = 0.0
        up = 0.0j
        w_elems = []
        for e in elems:
            en = [int(n) for n in conn[e - 1][:8]]
            xyz = coords[np.array(en) - 1]
            lo, hi = xyz.min(axis=0), xyz.max(axis=0)
            vol_e = float(np.prod(hi - lo))
            c = xyz.mean(axis=0)
            rows = [position[n] for n in en]
            # grad u1 by least squares over the element's nodes (exact for
            # affine fields): u1(x) = A x + b.
            m = np.hstack([xyz, np.ones((8, 1))])
            coef, *_ = np.linalg.lstsq(m, u1[int(s)][rows], rcond=None)
            a = coef[:3].T                       # a[c, m] = d u1_c / d x_m
            u2c = u2[int(s)][rows].mean(axis=0)  # u2 at the midpoint
            w = -2.0 * rho * a.T @ u2c
            x, y, z = c
            v = np.array([0.0, 0.0, eval(profile)])
            vol += vol_e
            R += v.sum() * vol_e
            up += (v * w).sum() * vol_e
            dphi += (v * (w / vp).imag).sum() * vol_e
            w_elems.append([[float(t.real), float(t.imag)] for t in w])
        out.append({"step": int(s), "freq": float(freq), "vol": vol, "R": R,
                    "up": [up.real, up.imag], "deltaPhi": dphi, "meanVel": mean_vel,
                    "factor": mean_vel * vol / R, "W": w_elems})
    print(json.dumps(out))


if __name__ == "__main__":
    main(*sys.argv[1:8])
