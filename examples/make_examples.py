#!/usr/bin/python3
"""Writes the two example simulation files with h5py:

  reference.vrt   a 2 x 2 plate of QUAD4 elements (region "plate") with a
                  static nodal displacement over two load steps and an
                  element stress
  under_test.vrt  the same file with every value changed by a few parts in
                  10^9, as a rerun on another machine would give

usage: make_examples.py [OUTDIR]   (default: the folder of this script)
"""
import os
import sys

import h5py
import numpy as np

STR = h5py.string_dtype("ascii")


def attr(obj, name, value, dtype):
    obj.attrs.create(name, np.array([value], dtype=dtype))


def strings(group, name, texts):
    data = np.array([t.encode("ascii") for t in texts], dtype=object)
    group.create_dataset(name, shape=(len(texts),), dtype=STR, data=data)


def growing(group, name, values, dtype):
    chunk = 256 if dtype == np.uint32 else 128
    ds = group.create_dataset(name, shape=(len(values),), maxshape=(None,), chunks=(chunk,),
                              dtype=dtype)
    ds[:] = np.asarray(values, dtype=dtype)


def write_mesh(f, coords, conn):
    m = f.create_group("Mesh")
    attr(m, "Dimension", 2, np.uint32)
    nodes = m.create_group("Nodes")
    attr(nodes, "NumNodes", len(coords), np.uint32)
    nodes.create_dataset("Coordinates", data=np.asarray(coords, dtype=np.float64))
    el = m.create_group("Elements")
    el.create_dataset("Connectivity", data=np.asarray(conn, dtype=np.uint32))
    el.create_dataset("Types", data=np.full(len(conn), 6, dtype=np.int32))  # QUAD4
    attr(el, "NumElems", len(conn), np.uint32)
    attr(el, "QuadraticElems", 0, np.int32)
    for d in (1, 2, 3):
        attr(el, "Num%dDElems" % d, len(conn) if d == 2 else 0, np.uint32)
    names = ["UNDEF", "POINT", "LINE2", "LINE3", "TRIA3", "TRIA6", "QUAD4", "QUAD8", "QUAD9",
             "TET4", "TET10", "HEXA8", "HEXA20", "HEXA27", "PYRA5", "PYRA13", "WEDGE6",
             "WEDGE15", "WEDGE18", "PYRA14", "POLYGON", "POLYHEDRON"]
    for name in names:
        attr(el, "Num_" + name, len(conn) if name == "QUAD4" else 0, np.uint32)
    region = m.create_group("Regions").create_group("plate")
    attr(region, "Dimension", 2, np.uint32)
    region.create_dataset("Nodes", data=np.arange(1, len(coords) + 1, dtype=np.uint32))
    region.create_dataset("Elements", data=np.arange(1, len(conn) + 1, dtype=np.int32))
    m.create_group("Groups")


def write_results(f, steps, displacement, stress):
    ms = f.create_group("Results").create_group("Mesh")
    attr(ms, "ExternalFiles", 0, np.int32)
    ms = ms.create_group("MultiStep_1")
    ms.attrs.create("AnalysisType", b"static", dtype=STR)
    attr(ms, "LastStepNum", steps[-1][0], np.uint32)
    attr(ms, "LastStepValue", steps[-1][1], np.float64)
    desc = ms.create_group("ResultDescription")
    for name, dofs, unit, entry, on in (("mechDisplacement", ["x", "y"], "m", 3, 1),
                                        ("mechStress", ["xx", "yy", "xy"], "N/m^2", 6, 4)):
        g = desc.create_group(name)
        g.create_dataset("DefinedOn", data=np.array([on], dtype=np.uint32))
        strings(g, "EntityNames", ["plate"])
        g.create_dataset("NumDOFs", data=np.array([len(dofs)], dtype=np.uint32))
        strings(g, "DOFNames", dofs)
        g.create_dataset("EntryType", data=np.array([entry], dtype=np.uint32))
        strings(g, "Unit", [unit])
        growing(g, "StepNumbers", [s for s, _ in steps], np.uint32)
        growing(g, "StepValues", [v for _, v in steps], np.float64)
    for k, (num, value) in enumerate(steps):
        sg = ms.create_group("Step_%d" % num)
        attr(sg, "StepValue", value, np.float64)
        sg.create_group("mechDisplacement/plate/Nodes").create_dataset(
            "Real", data=displacement[k])
        sg.create_group("mechStress/plate/Elements").create_dataset("Real", data=stress[k])


def write_file(path, coords, conn, steps, displacement, stress):
    with h5py.File(path, "w", libver=("v110", "v110")) as f:
        write_mesh(f, coords, conn)
        f.create_group("UserData")
        write_results(f, steps, displacement, stress)
        info = f.create_group("FileInfo")
        strings(info, "Version", ["0.9"])
        strings(info, "Date", ["2026-Dec-21 12:00:00"])
        strings(info, "Creator", ["Dorvane 26.09, examples"])
        info.create_dataset("Content", data=np.array([1, 2], dtype=np.int32))


def main(outdir):
    coords = [(0.5 * i, 0.5 * j, 0.0) for j in range(3) for i in range(3)]
    conn = [[j * 3 + i + 1, j * 3 + i + 2, j * 3 + i + 5, j * 3 + i + 4]
            for j in range(2) for i in range(2)]
    steps = [(1, 0.5), (2, 1.0)]
    x = np.array(coords)[:, :2]
    # A plate stretched along x and pressed along y, growing with the load.
    displacement = [load * np.column_stack((1e-3 * x[:, 0], -3e-4 * x[:, 1])) for _, load in steps]
    stress = [load * np.tile([2.0e8, -6.0e7, 1.5e6], (len(conn), 1)) for _, load in steps]
    write_file(os.path.join(outdir, "reference.vrt"), coords, conn, steps, displacement, stress)

    rng = np.random.default_rng(7)
    wobble = lambda a: a * (1.0 + 4e-9 * rng.standard_normal(a.shape))
    write_file(os.path.join(outdir, "under_test.vrt"), coords, conn, steps,
               [wobble(d) for d in displacement], [wobble(s) for s in stress])


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
