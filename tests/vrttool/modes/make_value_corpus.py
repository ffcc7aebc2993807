#!/usr/bin/python3
"""Files for the comparison grid's tests.

The broken-file corpus of the HDF5 reader on a mesh that a comparison may
read as a value grid: the same faults, put into the mesh without its named
element group (a fault in that group leaves the file as it is, then good);
OUTDIR/corpus.json lists the files. Beside them, in OUTDIR/cases:
  box.vrt           four HEXA8 in two regions and one outside every region,
                    with the results of the corpus files
  box_large.vrt     the same of 24 x 24 x 16 HEXA8 (coordinates and
                    connectivity contiguous: read in several blocks)
  box_unsorted.vrt  the same with the Nodes of region solid in descending order
                    (refused)
  quad_lifted.vrt   the plane QUAD4 mesh with one node off z = 0

usage: make_value_corpus.py OUTDIR
"""
import os
import sys

import h5py
import numpy as np

HDF5_TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "DataInOut",
                          "SimInOut", "hdf5")
sys.path.insert(0, HDF5_TESTS)
import make_bad_corpus as mb  # noqa: E402
import make_fixtures as mf  # noqa: E402

full_mesh = mf.quad4_mesh


def mesh_without_element_groups():
    mesh = full_mesh()
    mesh.elem_groups = {}
    return mesh


def keep_good_on_missing_entry(mutate):
    def guarded(outdir, name, change, external=False):
        def change_if_present(f, mesh):
            try:
                change(f, mesh)
            except KeyError:
                pass
        return mutate(outdir, name, change_if_present, external)
    return guarded


def box_mesh(nx=2, ny=2, nz=1):
    """nx x ny x nz unit cubes of HEXA8: the first half solid, the rest air
    but the last, which is in no region."""
    def n(i, j, k):
        return (k * (ny + 1) + j) * (nx + 1) + i + 1
    coords = [(i, j, k) for k in range(nz + 1) for j in range(ny + 1) for i in range(nx + 1)]
    elems = []
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                bottom = [n(i, j, k), n(i + 1, j, k), n(i + 1, j + 1, k), n(i, j + 1, k)]
                top = [n(i, j, k + 1), n(i + 1, j, k + 1), n(i + 1, j + 1, k + 1),
                       n(i, j + 1, k + 1)]
                elems.append(("HEXA8", bottom + top))
    half = len(elems) // 2
    return mf.Mesh(3, coords, elems,
                   regions={"solid": list(range(1, half + 1)),
                            "air": list(range(half + 1, len(elems)))},
                   node_groups={"corners": [1, nx + 1, len(coords) - nx, len(coords)]},
                   elem_groups={})


def write_results_file(path, mesh):
    base = os.path.splitext(os.path.basename(path))[0]
    steps, static = mf.static_results(mesh)
    with mf.new_file(path) as f:
        mf.write_mesh(f, mesh)
        f.create_group("UserData")
        mf.write_multistep(f, base, 1, "static", static, mf.history_results(mesh, steps))
        mf.write_multistep(f, base, 2, "harmonic", [mf.harmonic_results(mesh)], [])
        mf.write_file_info(f, [1, 2, 3])


def build_cases(outdir):
    os.makedirs(outdir, exist_ok=True)
    write_results_file(os.path.join(outdir, "box.vrt"), box_mesh())
    large = os.path.join(outdir, "box_large.vrt")
    write_results_file(large, box_mesh(24, 24, 16))
    with h5py.File(large, "r+") as f:  # contiguous, so that it is read in blocks
        for path in ("/Mesh/Nodes/Coordinates", "/Mesh/Elements/Connectivity"):
            group, name = path.rsplit("/", 1)
            mb.replace(f[group], name, f[path][()])
    unsorted = os.path.join(outdir, "box_unsorted.vrt")
    write_results_file(unsorted, box_mesh())
    with h5py.File(unsorted, "r+") as f:
        mb.replace(f["/Mesh/Regions/solid"], "Nodes", f["/Mesh/Regions/solid/Nodes"][()][::-1],
                   np.uint32)
    lifted = os.path.join(outdir, "quad_lifted.vrt")
    write_results_file(lifted, mesh_without_element_groups())
    with h5py.File(lifted, "r+") as f:
        coords = f["/Mesh/Nodes/Coordinates"][()]
        coords[5, 2] = 0.5
        mb.replace(f["/Mesh/Nodes"], "Coordinates", coords, np.float64)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_value_corpus.py OUTDIR")
    mf.quad4_mesh = mesh_without_element_groups
    mb.mutate = keep_good_on_missing_entry(mb.mutate)
    mb.build(sys.argv[1])
    build_cases(os.path.join(sys.argv[1], "cases"))
