#!/usr/bin/python3
"""Simulation file for a convert to .msh, and the check of what convert
wrote, opened in gmsh.

  check_convert.py make DIR    writes DIR/conv.vrt with h5py: a HEXA20 and a
      HEXA8 cube and a QUAD8 face; static sequence step: the real vector
      result mechDisplacement (x, y, z) on the nodes of "hexes", steps 1, 2;
      harmonic sequence step: the complex result acouPressure on the nodes
      of "hexes", frequencies 100 and 250. The HDF5 reader describes complex
      results by real and imaginary part, so the views are "-real" and
      "-imag".
  check_convert.py check DIR ASCII.msh BINARY.msh
      both files must hold the grid (24 nodes; 3 elements plus one point
      record for the node list and one more hexahedron for the element
      list) and the views: the displacement per step, the pressure as
      real and imaginary part, all equal to the values written into
      conv.vrt; the ASCII file agrees with the binary one to six digits."""
import os
import sys

import gmsh
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "hdf5"))
import make_fixtures as mf  # noqa: E402

MESH = mf.hexa_mesh()
NODES = MESH.list_entities("hexes", True)
STATIC = [(1, 0.5), (2, 1.0)]
HARMONIC = [(1, 100.0), (2, 250.0)]


def disp(s):
    return mf.value_block(len(NODES), 3, s, 3)


def pressure(s):
    return mf.value_block(len(NODES), 1, s, 7) + 1j * mf.value_block(len(NODES), 1, s, 9, 0.5)


def make(outdir):
    d = mf.MeshResult("mechDisplacement", ["x", "y", "z"], "m", "VECTOR", "NODE", ["hexes"],
                      STATIC, {s: {"hexes": (disp(s), None)} for s, _ in STATIC})
    p = mf.MeshResult("acouPressure", ["p"], "Pa", "SCALAR", "NODE", ["hexes"], HARMONIC,
                      {s: {"hexes": (pressure(s).real, pressure(s).imag)} for s, _ in HARMONIC})
    with mf.new_file(os.path.join(outdir, "conv.vrt")) as f:
        mf.write_mesh(f, MESH)
        f.create_group("UserData")
        f.create_group("Results")
        mf.write_multistep(f, "conv", 1, "static", [d], [])
        mf.write_multistep(f, "conv", 2, "harmonic", [p], [])
        mf.write_file_info(f, [1, 2, 3])


def on_grid(values):
    full = np.zeros((len(MESH.coords), values.shape[1]))
    full[np.array(NODES) - 1] = values
    return full


def expected():
    views = {}
    for index, (s, t) in enumerate(STATIC):
        views[("mechDisplacement (m)", index)] = (t, on_grid(disp(s)))
    # The harmonic sequence step restarts the step index at 0.
    for index, (s, f) in enumerate(HARMONIC):
        views[("acouPressure (Pa)-real", index)] = (f, on_grid(pressure(s).real))
        views[("acouPressure (Pa)-imag", index)] = (f, on_grid(pressure(s).imag))
    return views


def read_views(path):
    gmsh.clear()
    gmsh.open(path)
    nodes, _, _ = gmsh.model.mesh.getNodes()
    # Element by element: HEXA20 and HEXA8 of the region, the QUAD8 face,
    # the HEXA20 again for the element list, a point for the node list.
    types = [gmsh.model.mesh.getElement(tag)[0] for tag in range(1, 6)]
    found = {}
    for index, tag in enumerate(gmsh.view.getTags()):
        name = gmsh.option.getString("View[%d].Name" % index)
        # Views of the same name in several steps are merged by gmsh or kept
        # apart; read every step of every view.
        steps = int(gmsh.option.getNumber("View[%d].NbTimeStep" % index))
        for step in range(steps):
            _, tags, data, time, _ = gmsh.view.getModelData(tag, step)
            if len(tags):
                order = np.argsort(tags)
                found[(name, step)] = (time, np.array([list(v) for v in data])[order])
    return len(nodes), types, found


def check(ascii_file, binary_file):
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    errors, results = [], []
    want = expected()
    for path, rtol in ((binary_file, 1e-12), (ascii_file, 1e-5)):
        nodes, types, views = read_views(path)
        if (nodes, types) != (24, [17, 5, 16, 17, 15]):
            errors.append("%s: %d nodes and element types %s" % (path, nodes, types))
        if sorted(views) != sorted(want):
            errors.append("%s: views %s, expected %s" % (path, sorted(views), sorted(want)))
            continue
        for key, (t, values) in want.items():
            time, got = views[key]
            if abs(time - t) > 1e-12:
                errors.append("%s %s: time %s instead of %s" % (path, key, time, t))
            if got.shape != values.shape or not np.allclose(got, values, rtol=rtol, atol=rtol):
                errors.append("%s %s: values differ" % (path, key))
        results.append(views)
    gmsh.finalize()
    print("\n".join(errors) if errors else "ok")
    return 1 if errors else 0


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        sys.exit(check(sys.argv[3], sys.argv[4]))
