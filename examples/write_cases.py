#!/usr/bin/python3
"""Writes the result files with which the README's example commands show
what the comparisons measure, from the layout of write_results.py (the
beam of two HEXA8 elements, one sequence step of two steps):

  regions   static: the element result mechStress in two regions, "small"
            (element 1, largest value 1 over the steps) and "large" (element
            2, largest value 1000), and the scalar element result temperature,
            whose DOFNames holds one empty name
  harmonic  harmonic, 10 Hz and 20 Hz: the node result mechDisplacement,
            complex, of size 1e-3 at step 1 and 1 at step 2
  eigen     eigenFrequency, 100 Hz and 250 Hz: two modes of mechDisplacement,
            complex with a phase, the largest component of size 1
  mode      eigenFrequency, 100 Hz: one mode of mechDisplacement stored on the
            regions "left" (element 1) and "right" (element 2), the largest
            component on "right"

usage: write_cases.py CASE FILE
"""
import sys

import h5py
import numpy as np

from write_results import ELEMENT, NODE, STR, TENSOR, VECTOR, describe, sequence_step, write_mesh

SCALAR = 1  # EntryType code
XYZ = ["x", "y", "z"]
TENSOR_DOFS = ["xx", "yy", "zz", "yz", "xz", "xy"]


def set_analysis(ms, analysis):
    ms.attrs["AnalysisType"] = np.array(analysis.encode(), dtype=STR)


def two_regions(f, names):
    """The beam's two elements as two regions of those names."""
    coords = write_mesh(f)
    mesh_regions = f["Mesh/Regions"]
    del mesh_regions["beam"]
    for name, element, nodes in zip(names, (1, 2), (range(1, 9), range(5, 13))):
        region = mesh_regions.create_group(name)
        region.create_dataset("Elements", data=np.array([element], dtype=np.int32))
        region.create_dataset("Nodes", data=np.array(list(nodes), dtype=np.uint32))
    return coords


def regions(f):
    two_regions(f, ("small", "large"))
    steps = {1: 0.0, 2: 0.0}
    ms = sequence_step(f, "Mesh", steps)
    set_analysis(ms, "static")
    describe(ms, "mechStress", ELEMENT, TENSOR_DOFS, TENSOR, "N/m^2", ["small", "large"], steps)
    describe(ms, "temperature", ELEMENT, [""], SCALAR, "K", ["small", "large"], steps)
    for s in steps:
        for name, size in (("small", 1.0), ("large", 1000.0)):
            values = size * s / 2 * np.array([[1.0, 0.5, 0.25, 0, 0, 0]])
            ms.create_dataset("Step_%d/mechStress/%s/Elements/Real" % (s, name), data=values)
            ms.create_dataset("Step_%d/temperature/%s/Elements/Real" % (s, name),
                              data=np.array([[290.0 + s]]))


def complex_node_result(f, analysis, steps, values_of_step):
    coords = write_mesh(f)
    ms = sequence_step(f, "Mesh", steps)
    set_analysis(ms, analysis)
    describe(ms, "mechDisplacement", NODE, XYZ, VECTOR, "m", ["beam"], steps)
    for s in steps:
        u = values_of_step(s, coords)
        ms.create_dataset("Step_%d/mechDisplacement/beam/Nodes/Real" % s, data=u.real)
        ms.create_dataset("Step_%d/mechDisplacement/beam/Nodes/Imag" % s, data=u.imag)


def harmonic(f):
    def response(s, coords):
        u = np.zeros(coords.shape, dtype=complex)
        u[:, 2] = (1e-3 if s == 1 else 1.0) * (coords[:, 0] / 2) ** 2 * np.exp(0.3j * s)
        u[:, 0] = 0.1j * u[:, 2]
        return u
    complex_node_result(f, "harmonic", {1: 10.0, 2: 20.0}, response)


def eigen(f):
    def mode(s, coords):
        u = np.zeros(coords.shape, dtype=complex)
        u[:, 2] = np.sin(s * np.pi * coords[:, 0] / 4) * np.exp(0.2j)
        u[:, 1] = 0.3 * coords[:, 0] / 2 * np.exp(0.2j)
        return u
    complex_node_result(f, "eigenFrequency", {1: 100.0, 2: 250.0}, mode)


def mode(f):
    coords = two_regions(f, ("left", "right"))
    steps = {1: 100.0}
    ms = sequence_step(f, "Mesh", steps)
    set_analysis(ms, "eigenFrequency")
    describe(ms, "mechDisplacement", NODE, XYZ, VECTOR, "m", ["left", "right"], steps)
    for name, nodes in (("left", range(0, 8)), ("right", range(4, 12))):
        x = coords[list(nodes), 0]
        u = np.zeros((len(x), 3), dtype=complex)
        u[:, 2] = np.sin(np.pi * x / 4) * np.exp(0.2j)
        u[:, 1] = 0.3 * x / 2 * np.exp(0.2j)
        group = "Step_1/mechDisplacement/%s/Nodes/" % name
        ms.create_dataset(group + "Real", data=u.real)
        ms.create_dataset(group + "Imag", data=u.imag)


CASES = {"regions": regions, "harmonic": harmonic, "eigen": eigen, "mode": mode}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in CASES:
        sys.exit(__doc__)
    with h5py.File(sys.argv[2], "w") as f:
        CASES[sys.argv[1]](f)
