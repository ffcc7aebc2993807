#!/usr/bin/python3
"""numpy reference of the wvt totals for affine mode fields on a box mesh.

usage: wvt_reference.py PRIMARY SECONDARY RHO VP_REAL VP_IMAG MEANVEL PROFILE
       wvt_reference.py acoustic PRIMARY SECONDARY MEANFLOW RHO GRID_RESULTS [elements]
  PROFILE is a Python expression in x, y, z: the axial mean velocity,
  evaluated at each element's midpoint. Prints JSON: per step
  {"freq", "vol", "R", "up": [re, im], "deltaPhi", "meanVel", "factor",
   "W": per element [[re, im] x 3]} for the fluid region.

With u1 = A x + b and u2 = C x + d (affine, exact on trilinear elements)
grad u1 = A and W = -2 rho A^T u2 is affine, so on each box element
  int_e V . W dV = V(c_e) . W(c_e) vol_e
with c_e the element midpoint: the sums below are exact.

acoustic: the modes are potentials phi (trilinear combinations of xy, yz,
xz, x), the velocities u = -grad phi (linear, so grad u = -Hessian phi is
constant), v_P = i omega u_P with u_P the first history value of
mechDisplacement at the node "s_1" of PRIMARY, and the mean flow V the
nodal field of MEANFLOW at each element's midpoint. Besides the totals the
nodal fields of GRID_RESULTS (fluidMechWVT, fluidMechWVT_u1,
meanFluidMechVelocity: dV-weighted means over the elements around each
node; with "elements" the means over each element) are compared with
numpy's; a difference fails with exit 1.
"""
import json
import sys

import h5py
import numpy as np


def read(path, result="fluidMechVelocity"):
    with h5py.File(path, "r") as f:
        coords = f["Mesh/Nodes/Coordinates"][()]
        conn = f["Mesh/Elements/Connectivity"][()]
        elems = f["Mesh/Regions/fluid/Elements"][()]
        nodes = f["Mesh/Regions/fluid/Nodes"][()]
        ms = f["Results/Mesh/MultiStep_1"]
        desc = ms["ResultDescription/" + result]
        steps = list(zip(desc["StepNumbers"][()], desc["StepValues"][()]))
        values = {}
        for s, _ in steps:
            g = ms["Step_%d/%s/fluid/Nodes" % (s, result)]
            values[int(s)] = g["Real"][()] + (1j * g["Imag"][()] if "Imag" in g else 0.0)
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


def element_frames(coords, conn, elems):
    for e in elems:
        en = [int(n) for n in conn[e - 1][:8]]
        xyz = coords[np.array(en) - 1]
        lo, hi = xyz.min(axis=0), xyz.max(axis=0)
        yield en, xyz, float(np.prod(hi - lo)), xyz.mean(axis=0)


def velocity_fit(xyz, phi):
    """grad and Hessian of phi = a xy + b yz + c xz + d x (+ e) at the
    element's nodes, fitted exactly."""
    x, y, z = xyz.T
    m = np.stack([x * y, y * z, x * z, x, np.ones_like(x)], axis=1)
    (a, b, c, d, _), *_ = np.linalg.lstsq(m, phi, rcond=None)
    hess = np.array([[0, a, c], [a, 0, b], [c, b, 0]])
    return (lambda p: -np.array([a * p[1] + c * p[2] + d, a * p[0] + b * p[2],
                                 b * p[1] + c * p[0]])), -hess


def fail(msg):
    sys.stderr.write(msg + "\n")
    sys.exit(1)


def acoustic(primary, secondary, meanflow, rho, grid_results, on="nodes"):
    rho = float(rho)
    coords, conn, elems, nodes, steps, phi1 = read(primary, "acouPotential")
    _, _, _, _, _, phi2 = read(secondary, "acouPotential")
    _, _, _, _, _, flow = read(meanflow, "meanFluidMechVelocity")
    with h5py.File(primary, "r") as f:
        node = int(f["Mesh/Groups/s_1/Nodes"][0])
        h = f["Results/History/MultiStep_1"]
        g = h["mechDisplacement/Nodes/%d" % node]
        numbers = [int(n) for n in h["ResultDescription/mechDisplacement/StepNumbers"][()]]
        # u_P of each step: the x component in the step's row of the history.
        u_ps = {n: complex(g["Real"][k, 0], g["Imag"][k, 0]) for k, n in enumerate(numbers)}
    position = {int(n): i for i, n in enumerate(nodes)}
    out = []
    for s, freq in steps:
        s = int(s)
        # A history of one step serves every step.
        vp = 1j * 2 * np.pi * freq * (u_ps[s] if len(u_ps) > 1 else next(iter(u_ps.values())))
        vol = R = dphi = 0.0
        up = 0.0j
        fields = {k: np.zeros((len(nodes), 3), dtype=complex) for k in ("W", "u1", "V")}
        weight = np.zeros(len(nodes))
        per_elem = {k: [] for k in ("W", "u1", "V")}
        for en, xyz, vol_e, c in element_frames(coords, conn, elems):
            rows = [position[n] for n in en]
            u1, grad1 = velocity_fit(xyz, phi1[s][rows, 0])
            u2, _ = velocity_fit(xyz, phi2[s][rows, 0])
            v = flow[s][rows].real.mean(axis=0)
            w = -2.0 * rho * grad1.T @ u2(c)
            vol += vol_e
            R += v.sum() * vol_e
            up += (v * w).sum() * vol_e
            dphi += (v * (w / vp).imag).sum() * vol_e
            per_elem["W"].append(w)
            per_elem["u1"].append(u1(c))
            per_elem["V"].append(v)
            for r in rows:
                fields["W"][r] += w * vol_e
                fields["u1"][r] += u1(c) * vol_e
                fields["V"][r] += v * vol_e
                weight[r] += vol_e
        out.append({"step": s, "freq": float(freq), "vol": vol, "R": R,
                    "up": [up.real, up.imag], "deltaPhi": dphi, "vP": [vp.real, vp.imag]})
        with h5py.File(grid_results, "r") as f:
            step = f["Results/Mesh/MultiStep_1/Step_%d" % s]
            for key, name in (("W", "fluidMechWVT"), ("u1", "fluidMechWVT_u1"),
                              ("V", "meanFluidMechVelocity")):
                g = step[name]["fluid"]["Nodes" if on == "nodes" else "Elements"]
                got = g["Real"][()] + 1j * g["Imag"][()]
                want = (fields[key] / weight[:, None] if on == "nodes"
                        else np.array(per_elem[key], dtype=complex))
                if not np.allclose(got, want, rtol=1e-10, atol=1e-10 * np.abs(want).max()):
                    fail("step %d %s: largest difference %g" % (s, name, np.abs(got - want).max()))
    print(json.dumps(out))


if __name__ == "__main__":
    if sys.argv[1] == "acoustic":
        acoustic(*sys.argv[2:8])
    else:
        main(*sys.argv[1:8])
