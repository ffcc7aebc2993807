#!/usr/bin/python3
"""Writes small result files from scratch with h5py, each the layout of a
solver of one's own, for the program's tests of list orders, dimensions and
the messages of complex comparisons.

usage: make_order_fixtures.py OUTDIR

Files (one region "r", one static step unless said otherwise):
  node_a.vrt   one QUAD4; Nodes [1, 2, 3, 4], node values 40 30 20 10
               (node 1 holds 40)
  node_b.vrt   the same data listed in reverse: Nodes [4, 3, 2, 1], values
               10 20 30 40
  node_c.vrt   Nodes [4, 3, 2, 1] with the rows of node_a.vrt (node 4
               would hold 40)
  elem_a.vrt   two QUAD4; Elements [1, 2], element values 1 and 2
  elem_c.vrt   Elements [2, 1] with the rows of elem_a.vrt
  harmonic_ref.vrt, harmonic_test.vrt   a harmonic step of a complex node
               result; the test file's values differ by 0.005 + 0.005i
  eigen_ref.vrt, eigen_test.vrt         the same as an eigenFrequency step
  plane.vrt    node_a.vrt as a 2-D mesh; solid.vrt the same mesh, 3-D, at
               z = 0.5
"""
import os
import sys

import h5py
import numpy as np

STR = h5py.string_dtype("ascii")
QUAD4 = 6
NODE, ELEMENT = 1, 4
SCALAR = 1


def attr(group, name, value, dtype):
    group.attrs.create(name, np.array([value], dtype=dtype))


def texts(group, name, values):
    group.create_dataset(name, data=np.array(values, dtype=object), dtype=STR)


def write(path, coords, conn, elements, nodes, results, analysis="static", dim=2):
    """results: name -> (DefinedOn, real rows, imaginary rows or None)."""
    with h5py.File(path, "w") as f:
        mesh = f.create_group("Mesh")
        attr(mesh, "Dimension", dim, np.uint32)
        mesh.create_group("Nodes").create_dataset("Coordinates",
                                                  data=np.array(coords, dtype=np.float64))
        el = mesh.create_group("Elements")
        attr(el, "NumElems", len(conn), np.uint32)
        el.create_dataset("Types", data=np.full(len(conn), QUAD4, dtype=np.int32))
        el.create_dataset("Connectivity", data=np.array(conn, dtype=np.uint32))
        r = mesh.create_group("Regions").create_group("r")
        r.create_dataset("Elements", data=np.array(elements, dtype=np.int32))
        r.create_dataset("Nodes", data=np.array(nodes, dtype=np.uint32))

        res = f.create_group("Results/Mesh")
        attr(res, "ExternalFiles", 0, np.int32)
        ms = res.create_group("MultiStep_1")
        ms.attrs["AnalysisType"] = np.array(analysis.encode(), dtype=STR)
        attr(ms, "LastStepNum", 1, np.uint32)
        for name, (defined_on, real, imag) in results.items():
            d = ms.create_group("ResultDescription/" + name)
            d.create_dataset("DefinedOn", data=np.array([defined_on], dtype=np.uint32))
            texts(d, "EntityNames", ["r"])
            d.create_dataset("NumDOFs", data=np.array([1], dtype=np.uint32))
            texts(d, "DOFNames", ["-"])
            d.create_dataset("EntryType", data=np.array([SCALAR], dtype=np.uint32))
            texts(d, "Unit", ["1"])
            d.create_dataset("StepNumbers", data=np.array([1], dtype=np.uint32))
            d.create_dataset("StepValues", data=np.array([1.0]))
            group = "Step_1/%s/r/%s/" % (name, "Nodes" if defined_on == NODE else "Elements")
            ms.create_dataset(group + "Real", data=np.array(real, dtype=np.float64)[:, None])
            if imag is not None:
                ms.create_dataset(group + "Imag", data=np.array(imag, dtype=np.float64)[:, None])


SQUARE = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (1.0, 1.0, 0.0), (0.0, 1.0, 0.0)]
TWO_SQUARES = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (2.0, 0.0, 0.0), (0.0, 1.0, 0.0),
               (1.0, 1.0, 0.0), (2.0, 1.0, 0.0)]
TWO_CONN = [[1, 2, 5, 4], [2, 3, 6, 5]]


def node_file(path, nodes, values, coords=SQUARE, dim=2):
    write(path, coords, [[1, 2, 3, 4]], [1], nodes, {"nodeValue": (NODE, values, None)}, dim=dim)


def build(outdir):
    os.makedirs(outdir, exist_ok=True)
    node_file(os.path.join(outdir, "node_a.vrt"), [1, 2, 3, 4], [40, 30, 20, 10])
    node_file(os.path.join(outdir, "node_b.vrt"), [4, 3, 2, 1], [10, 20, 30, 40])
    node_file(os.path.join(outdir, "node_c.vrt"), [4, 3, 2, 1], [40, 30, 20, 10])
    for name, elements in (("elem_a.vrt", [1, 2]), ("elem_c.vrt", [2, 1])):
        write(os.path.join(outdir, name), TWO_SQUARES, TWO_CONN, elements, [1, 2, 3, 4, 5, 6],
              {"elemValue": (ELEMENT, [1.0, 2.0], None)})
    real, imag = np.array([1.0, 2.0, 3.0, 4.0]), np.array([0.5, 0.25, 0.125, 1.0])
    for analysis, stem in (("harmonic", "harmonic"), ("eigenFrequency", "eigen")):
        for suffix, off in (("ref", 0.0), ("test", 0.005)):
            write(os.path.join(outdir, "%s_%s.vrt" % (stem, suffix)), SQUARE, [[1, 2, 3, 4]],
                  [1], [1, 2, 3, 4], {"nodeValue": (NODE, real + off, imag + off)}, analysis)
    node_file(os.path.join(outdir, "plane.vrt"), [1, 2, 3, 4], [40, 30, 20, 10])
    node_file(os.path.join(outdir, "solid.vrt"), [1, 2, 3, 4], [40, 30, 20, 10],
              [(x, y, 0.5) for x, y, _ in SQUARE], dim=3)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build(sys.argv[1])
