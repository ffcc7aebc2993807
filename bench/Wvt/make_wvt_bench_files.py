#!/usr/bin/python3
"""Writes the mode files of the wvt benchmark with h5py: a box of
NX x NY x NZ HEXA8 elements (region "fluid"), one harmonic step at 100 Hz
of a complex nodal fluidMechVelocity with smooth, non-affine values, and the
parameter and material files the evaluator reads.

usage: make_wvt_bench_files.py NX NY NZ PRIMARY SECONDARY
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "DataInOut", "SimInOut", "hdf5"))
import make_fixtures as mf  # noqa: E402

PARAMS = """<?xml version="1.0"?>
<simulation>
<domain><regionList><region name="fluid" material="water"/></regionList></domain>
<sequenceStep><analysis><harmonic/></analysis><pdeList><fluidMech><regionList>
<region name="fluid"/></regionList></fluidMech></pdeList></sequenceStep>
</simulation>
"""
MATERIALS = """<?xml version="1.0"?>
<materials><material name="water"><flow><density>1000</density>
<dynamicViscosity>0.001</dynamicViscosity></flow></material></materials>
"""


def box(nx, ny, nz):
    i, j, k = np.meshgrid(np.arange(nx + 1), np.arange(ny + 1), np.arange(nz + 1), indexing="ij")
    number = lambda a, b, c: 1 + a + (nx + 1) * (b + (ny + 1) * c)  # noqa: E731
    coords = np.zeros(((nx + 1) * (ny + 1) * (nz + 1), 3))
    n = number(i, j, k).ravel() - 1
    coords[n] = np.stack([i.ravel() / nx, 0.5 * j.ravel() / ny, 3.0 * k.ravel() / nz], axis=1)
    a, b, c = np.meshgrid(np.arange(nx), np.arange(ny), np.arange(nz), indexing="ij")
    a, b, c = a.ravel(order="F"), b.ravel(order="F"), c.ravel(order="F")
    conn = np.stack([number(a, b, c), number(a + 1, b, c), number(a + 1, b + 1, c),
                     number(a, b + 1, c), number(a, b, c + 1), number(a + 1, b, c + 1),
                     number(a + 1, b + 1, c + 1), number(a, b + 1, c + 1)], axis=1)
    return coords, conn


def write(path, coords, conn, salt):
    x, y, z = coords.T
    u = np.stack([np.sin(x + salt) * (1 + 1j * y), np.cos(2 * y) + 1j * z * x,
                  x * y * z + 1j * np.sin(z + salt)], axis=1)
    num_e = len(conn)
    with mf.new_file(path) as f:
        m = f.create_group("Mesh")
        mf.attr_uint(m, "Dimension", 3)
        nodes = m.create_group("Nodes")
        mf.attr_uint(nodes, "NumNodes", len(coords))
        mf.ds_num(nodes, "Coordinates", coords, np.float64)
        el = m.create_group("Elements")
        mf.ds_num(el, "Connectivity", conn, np.uint32)
        mf.ds_num(el, "Types", np.full(num_e, mf.CODE["HEXA8"]), np.int32)
        mf.attr_uint(el, "NumElems", num_e)
        mf.attr_int(el, "QuadraticElems", 0)
        for d in (1, 2, 3):
            mf.attr_uint(el, "Num%dDElems" % d, num_e if d == 3 else 0)
        for name in mf.TYPE_NAMES:
            mf.attr_uint(el, "Num_" + name, num_e if name == "HEXA8" else 0)
        region = m.create_group("Regions").create_group("fluid")
        mf.attr_uint(region, "Dimension", 3)
        mf.ds_num(region, "Nodes", np.arange(1, len(coords) + 1), np.uint32)
        mf.ds_num(region, "Elements", np.arange(1, num_e + 1), np.int32)
        m.create_group("Groups")
        ud = f.create_group("UserData")
        mf.ds_string(ud, "ParameterFile", PARAMS)
        mf.ds_string(ud, "MaterialFile", MATERIALS)
        f.create_group("Results")
        res = mf.MeshResult("fluidMechVelocity", ["x", "y", "z"], "m/s", "VECTOR", "NODE",
                            ["fluid"], [(1, 100.0)],
                            {1: {"fluid": (u.real.copy(), u.imag.copy())}})
        mf.write_multistep(f, os.path.splitext(os.path.basename(path))[0], 1, "harmonic", [res],
                           [])
        mf.write_file_info(f, [1, 2])


if __name__ == "__main__":
    nx, ny, nz = (int(v) for v in sys.argv[1:4])
    coords, conn = box(nx, ny, nz)
    write(sys.argv[4], coords, conn, 0.3)
    write(sys.argv[5], coords, conn, 1.1)
    print("elements: %d" % len(conn))
    print("nodes: %d" % len(coords))
