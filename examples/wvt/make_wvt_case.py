#!/usr/bin/python3
"""Writes the example files of the wvt mode with h5py: a box of 2 x 2 x 3
HEXA8 elements over [0, 1] x [0, 0.5] x [0, 3] (volume region "fluid" of
the material "water", surface region "iface", named node "s_1"), built by the
mode files of the wvt tests:

  primary.vrt     primary (lateral) mode: one harmonic sequence step, nodal
                  complex fluidMechVelocity at 100 and 200 Hz, with the
                  parameter and material files of the run in UserData
  secondary.vrt   secondary (Coriolis) mode, the same steps
  meanflow.vrt    the mean flow: a static nodal meanFluidMechVelocity along
                  the box, V = (0, 0, 2 + 0.5 x) m/s

usage: make_wvt_case.py [OUTDIR]   (default: the folder of this script)
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "vrttool", "wvt"))
import make_wvt_fixtures as fx  # noqa: E402


def mean_flow(mesh):
    nodes = mesh.region_nodes("fluid")
    x = mesh.coords[np.array(nodes) - 1][:, 0]
    v = np.zeros((len(nodes), 3))
    v[:, 2] = 2.0 + 0.5 * x
    return fx.mf.MeshResult("meanFluidMechVelocity", ["x", "y", "z"], "m/s", "VECTOR", "NODE",
                            ["fluid"], fx.STEPS, {s: {"fluid": (v, None)} for s, _ in fx.STEPS})


def main(outdir):
    mesh = fx.box_mesh()
    out = lambda name: os.path.join(outdir, name)  # noqa: E731
    fx.write(out("primary.vrt"), mesh, [(1, "harmonic", [fx.velocity(mesh, fx.STEPS, 1)])])
    fx.write(out("secondary.vrt"), mesh, [(1, "harmonic", [fx.velocity(mesh, fx.STEPS, 2)])])
    fx.write(out("meanflow.vrt"), mesh, [(1, "static", [mean_flow(mesh)])])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
