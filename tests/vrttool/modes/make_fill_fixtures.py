#!/usr/bin/python3
"""Builds the simulation files that a writing run fills a disk with, one pair
per size of the result dataset written last, with h5py (through the layout
builder of the HDF5 reader's tests).

usage: make_fill_fixtures.py OUTDIR

Files, for each of small, cached and big:
  fill_<size>.vrt       a QUAD4 grid with the element result mechStress (6
                        values per element) on steps 1..3
  fill_<size>_pert.vrt  the same mesh with other values of mechStress
The result dataset of one step holds less than 64 KiB (small: stored
contiguous), between 64 KiB and the library's 1 MiB chunk cache (cached:
one compressed chunk that stays in memory until the dataset is closed), and
more than 1 MiB (big).
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "DataInOut", "SimInOut", "hdf5"))
import make_fixtures as mf  # noqa: E402

# Elements along x and y; 48 bytes of values per element and step.
GRIDS = {"small": (20, 20), "cached": (60, 60), "big": (150, 160)}
STEPS = [(1, 0.25), (2, 0.5), (3, 0.75)]


def write(path, mesh, rng):
    count = len(mesh.elems)
    # Values that deflate barely shrinks, so that every size class stays one.
    values = {s: {"plate": (rng.standard_normal((count, 6)), None)} for s, _ in STEPS}
    res = mf.MeshResult("mechStress", ["xx", "yy", "zz", "yz", "xz", "xy"], "Pa", "TENSOR",
                        "ELEMENT", ["plate"], STEPS, values)
    base = os.path.splitext(os.path.basename(path))[0]
    with mf.new_file(path) as f:
        mf.write_mesh(f, mesh)
        f.create_group("UserData")
        f.create_group("Results")
        mf.write_multistep(f, base, 1, "static", [res], [])
        mf.write_file_info(f, [1, 2])


def main(outdir):
    os.makedirs(outdir, exist_ok=True)
    rng = np.random.default_rng(20261229)
    for size, (nx, ny) in GRIDS.items():
        mesh = mf.quad_grid(nx, ny, "plate")
        write(os.path.join(outdir, "fill_%s.vrt" % size), mesh, rng)
        write(os.path.join(outdir, "fill_%s_pert.vrt" % size), mesh, rng)


if __name__ == "__main__":
    main(sys.argv[1])
