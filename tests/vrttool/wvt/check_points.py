#!/usr/bin/python3
"""Checks the integration-point file of a wvt run with VTK and numpy.

usage: check_points.py POINTS_FILE MESH_FILE ORDER STEPS
  VTK's vtkPolyDataReader reads the file; line 5 is "POINTS <n> float"
  padded to 80 characters; the points are, STEPS times over, the tensor
  Gauss points of ORDER points per direction of every HEXA8 element of the
  region "fluid" of MESH_FILE (axis-parallel boxes), element by element.
Exit 0 when every check holds; otherwise 1 with the reason on stderr.
"""
import sys

import h5py
import numpy as np
import vtk


def fail(msg):
    sys.stderr.write(msg + "\n")
    sys.exit(1)


def gauss_points(mesh_file, order):
    xi, _ = np.polynomial.legendre.leggauss(order)
    t = (xi + 1.0) / 2.0
    with h5py.File(mesh_file, "r") as f:
        coords = f["Mesh/Nodes/Coordinates"][()]
        conn = f["Mesh/Elements/Connectivity"][()]
        elems = f["Mesh/Regions/fluid/Elements"][()]
    blocks = []
    for e in elems:
        xyz = coords[conn[e - 1][:8] - 1]
        lo, hi = xyz.min(axis=0), xyz.max(axis=0)
        g = np.array([[a, b, c] for a in t for b in t for c in t])
        blocks.append(lo + g * (hi - lo))
    return blocks


def main(points_file, mesh_file, order, steps):
    order, steps = int(order), int(steps)
    with open(points_file, "rb") as f:
        lines = f.read().split(b"\n")
    if len(lines[4]) != 80 or not lines[4].startswith(b"POINTS "):
        fail("line 5 is %r" % lines[4])
    reader = vtk.vtkPolyDataReader()
    reader.SetFileName(points_file)
    reader.Update()
    data = reader.GetOutput()
    n = data.GetNumberOfPoints()
    got = np.array([data.GetPoint(i) for i in range(n)])
    if lines[4].split()[1] != str(n).encode():
        fail("line 5 counts %s points, VTK reads %d" % (lines[4].split()[1], n))
    blocks = gauss_points(mesh_file, order)
    expected = np.vstack(blocks * steps)
    if got.shape != expected.shape:
        fail("%d points, expected %d" % (len(got), len(expected)))
    # Within an element the rule's own order is kept; compare element blocks
    # as sets (the file holds 12 digits, VTK reads floats).
    per = order ** 3
    for k in range(len(expected) // per):
        a = np.array(sorted(map(tuple, got[k * per:(k + 1) * per])))
        b = np.array(sorted(map(tuple, expected[k * per:(k + 1) * per])))
        if not np.allclose(a, b, rtol=0, atol=1e-6):
            fail("element block %d: %s, expected %s" % (k, a.tolist(), b.tolist()))


if __name__ == "__main__":
    main(*sys.argv[1:5])
