#!/usr/bin/python3
"""Writes a result file from scratch with h5py, as a solver of one's own
would: the layout of the README's section "HDF5 result files".

The mesh: a beam [0, 2] x [0, 1] x [0, 1] of two HEXA8 elements in the
region "beam", with the named node list "tip" (the four nodes at x = 2).
The results: one transient sequence step of two steps (t = 0.5 and 1.0),
the node result mechDisplacement (x, y, z) and the element result
mechStress (xx, yy, zz, yz, xz, xy), and the displacement of the tip nodes
as a history result.

usage: write_results.py FILE
"""
import sys

import h5py
import numpy as np

STR = h5py.string_dtype("ascii")
HEXA8 = 11  # element type code of these files
NODE, ELEMENT = 1, 4  # DefinedOn codes
VECTOR, TENSOR = 3, 6  # EntryType codes


def attr(group, name, value, dtype):
    group.attrs.create(name, np.array([value], dtype=dtype))


def texts(group, name, values):
    group.create_dataset(name, data=np.array(values, dtype=object), dtype=STR)


def write_mesh(f):
    x, y, z = np.meshgrid([0.0, 1.0, 2.0], [0.0, 1.0], [0.0, 1.0], indexing="ij")
    coords = np.column_stack([x.ravel(), y.ravel(), z.ravel()])  # node k is row k - 1

    def node(i, j, k):
        return 4 * i + 2 * j + k + 1

    conn = [[node(i, 0, 0), node(i + 1, 0, 0), node(i + 1, 1, 0), node(i, 1, 0),
             node(i, 0, 1), node(i + 1, 0, 1), node(i + 1, 1, 1), node(i, 1, 1)] for i in (0, 1)]
    mesh = f.create_group("Mesh")
    attr(mesh, "Dimension", 3, np.uint32)
    mesh.create_group("Nodes").create_dataset("Coordinates", data=coords)
    elems = mesh.create_group("Elements")
    attr(elems, "NumElems", len(conn), np.uint32)
    elems.create_dataset("Types", data=np.full(len(conn), HEXA8, dtype=np.int32))
    elems.create_dataset("Connectivity", data=np.array(conn, dtype=np.uint32))
    beam = mesh.create_group("Regions").create_group("beam")
    beam.create_dataset("Elements", data=np.array([1, 2], dtype=np.int32))
    beam.create_dataset("Nodes", data=np.arange(1, len(coords) + 1, dtype=np.uint32))
    tip = mesh.create_group("Groups").create_group("tip")
    attr(tip, "Dimension", 0, np.int32)
    tip.create_dataset("Nodes", data=np.array([9, 10, 11, 12], dtype=np.uint32))
    return coords


def describe(multistep, name, defined_on, dofs, entry_type, unit, entities, steps):
    d = multistep.require_group("ResultDescription").create_group(name)
    d.create_dataset("DefinedOn", data=np.array([defined_on], dtype=np.uint32))
    texts(d, "EntityNames", entities)
    d.create_dataset("NumDOFs", data=np.array([len(dofs)], dtype=np.uint32))
    texts(d, "DOFNames", dofs)
    d.create_dataset("EntryType", data=np.array([entry_type], dtype=np.uint32))
    texts(d, "Unit", [unit])
    d.create_dataset("StepNumbers", data=np.array(list(steps), dtype=np.uint32))
    d.create_dataset("StepValues", data=np.array(list(steps.values()), dtype=np.float64))


def sequence_step(f, kind, steps):
    results = f.require_group("Results/" + kind)
    if kind == "Mesh":
        attr(results, "ExternalFiles", 0, np.int32)  # the step values lie in this file
    ms = results.create_group("MultiStep_1")
    ms.attrs["AnalysisType"] = np.array(b"transient", dtype=STR)
    attr(ms, "LastStepNum", max(steps), np.uint32)
    return ms


def main(path):
    steps = {1: 0.5, 2: 1.0}  # step number: time
    with h5py.File(path, "w") as f:
        coords = write_mesh(f)
        ms = sequence_step(f, "Mesh", steps)
        describe(ms, "mechDisplacement", NODE, ["x", "y", "z"], VECTOR, "m", ["beam"], steps)
        describe(ms, "mechStress", ELEMENT, ["xx", "yy", "zz", "yz", "xz", "xy"], TENSOR,
                 "N/m^2", ["beam"], steps)
        history = sequence_step(f, "History", steps)
        describe(history, "mechDisplacement", NODE, ["x", "y", "z"], VECTOR, "m", ["tip"], steps)
        tip = {}
        for s, t in steps.items():
            step = ms.create_group("Step_%d" % s)
            attr(step, "StepValue", t, np.float64)
            # A bending line: rows follow Mesh/Regions/beam/Nodes.
            u = np.zeros_like(coords)
            u[:, 2] = -1e-3 * t * coords[:, 0] ** 2
            step.create_dataset("mechDisplacement/beam/Nodes/Real", data=u)
            stress = np.array([[1e6 * t * (2 - e), 0, 0, 0, 0, 0] for e in (0.5, 1.5)])
            step.create_dataset("mechStress/beam/Elements/Real", data=stress)
            for n in (9, 10, 11, 12):
                tip.setdefault(n, []).append(u[n - 1])
        # History: one group per node of "tip", one row per step.
        for n, rows in tip.items():
            history.create_dataset("mechDisplacement/Nodes/%d/Real" % n, data=np.array(rows))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
