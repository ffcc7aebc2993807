#!/usr/bin/python3
"""Results of h5py-made simulation files converted to universal files with
vrttool, read back by a reader of datasets 55 and 56 (unv_files.py):

  3-D grid numbering its surface element first (a QUAD4, then two HEXA8):
  a nodal vector and an element scalar over a static sequence step of 10
  steps and a transient one of 5 (steps 1 to 15), then a complex nodal
  scalar over a harmonic one (real and imaginary part, steps 16 and 17);
  2-D grid: a two-component vector and a three-component stress on two
  regions each (merged into one dataset, x/y in the plane of the nodes).

Every entity carries numpy's values to six digits under its own number,
and record 6 declares what each line carries. (VRT_BUILD names the build
tree.)"""
import os
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "hdf5"))
import make_fixtures as mf  # noqa: E402
import unv_files as uf  # noqa: E402
from convert_tool import check, failures, run_convert  # noqa: E402

def six(v):
    return "%.6E" % v


def surface_first_mesh():
    coords = [(x, y, z) for x in (0.0, 1.0, 2.0) for z in (0.0, 1.0) for y in (0.0, 1.0)]
    elems = [("QUAD4", [1, 2, 4, 3]), ("HEXA8", [1, 5, 6, 2, 3, 7, 8, 4]),
             ("HEXA8", [5, 9, 10, 6, 7, 11, 12, 8])]
    return mf.Mesh(3, coords, elems, regions={"face": [1], "hexes": [2, 3]}, node_groups={},
                   elem_groups={})


def write_3d(path):
    mesh = surface_first_mesh()
    nodes = mesh.list_entities("hexes", True)
    expected = []  # (dataset, label, step number, step value, {entity: values}, rec6, load case)

    def real_results(steps, salt):
        disp = mf.MeshResult("mechDisplacement", ["x", "y", "z"], "m", "VECTOR", "NODE", ["hexes"],
                             steps, {s: {"hexes": (mf.value_block(len(nodes), 3, s, salt), None)}
                                     for s, _ in steps})
        pot = mf.MeshResult("elecPotential", ["v"], "V", "SCALAR", "ELEMENT", ["hexes"], steps,
                            {s: {"hexes": (mf.value_block(2, 1, s, salt + 1), None)} for s, _ in steps})
        return [disp, pot]

    static = [(k, 0.1 * k) for k in range(1, 11)]
    transient = [(k, 1.0 + 0.5 * k) for k in range(1, 6)]
    harmonic = [(1, 100.0), (2, 250.0)]
    s1, s2 = real_results(static, 3), real_results(transient, 5)
    p = mf.MeshResult("acouPressure", ["p"], "Pa", "SCALAR", "NODE", ["hexes"], harmonic,
                      {s: {"hexes": (mf.value_block(len(nodes), 1, s, 7),
                                     mf.value_block(len(nodes), 1, s, 9, 0.5))} for s, _ in harmonic})
    with mf.new_file(path) as f:
        mf.write_mesh(f, mesh)
        f.create_group("UserData")
        f.create_group("Results")
        mf.write_multistep(f, "res3d", 1, "static", s1, [])
        mf.write_multistep(f, "res3d", 2, "transient", s2, [])
        mf.write_multistep(f, "res3d", 3, "harmonic", [p], [])
        mf.write_file_info(f, [1, 2])
    offset = 0
    for results, steps in ((s1, static), (s2, transient)):
        disp, pot = results
        for s, v in steps:
            step = offset + s
            # Names in byte order: elecPotential before mechDisplacement.
            expected.append((56, " VOLT", step, v, {2: pot.values[s]["hexes"][0][0],
                                                     3: pot.values[s]["hexes"][0][1]},
                             [1, 4, 1, 0, 2, 1], 1))
            expected.append((55, " U", step, v, dict(zip(nodes, disp.values[s]["hexes"][0])),
                             [1, 4, 2, 0, 2, 3], 1))
        offset += len(steps)
    for s, v in harmonic:
        re, im = p.values[s]["hexes"]
        expected.append((55, " APRES_RE", offset + s, v, dict(zip(nodes, re)), [1, 5, 1, 0, 2, 1], -2))
        expected.append((55, " APRES_IM", offset + s, v, dict(zip(nodes, im)), [1, 5, 1, 0, 2, 1], -12))
    return expected


def write_2d(path):
    mesh = mf.quad4_mesh()
    steps, results = mf.static_results(mesh)
    with mf.new_file(path) as f:
        mf.write_mesh(f, mesh)
        f.create_group("UserData")
        f.create_group("Results")
        mf.write_multistep(f, "res2d", 1, "static", results, [])
        mf.write_file_info(f, [1, 2])
    disp, stress = results
    expected = []
    for s, v in steps:
        # A node of both regions may carry either region's value.
        nodal = {}
        for lst in disp.lists:
            for n, val in zip(mesh.list_entities(lst, True), disp.values[s][lst][0]):
                nodal.setdefault(n, []).append([val[0], val[1], 0.0])
        elem = {}
        for lst in stress.lists:
            for e, (xx, yy, xy) in zip(mesh.list_entities(lst, False), stress.values[s][lst][0]):
                elem[e] = [xx, xy, yy, 0.0, 0.0, 0.0]
        expected.append((55, " U", s, v, nodal, [1, 4, 2, 0, 2, 3], 1))
        expected.append((56, " STRESS", s, v, elem, [1, 4, 4, 2, 2, 6], 1))
    return expected


def compare(tag, got, expected):
    check(len(got) == len(expected), "%s: %d result datasets instead of %d" % (tag, len(got), len(expected)))
    for g, (number, label, step, value, values, rec6, load) in zip(got, expected):
        where = "%s: %s step %d" % (tag, label.strip(), step)
        check(g["dataset"] == number and g["label"] == label, where + ": dataset %d %r" % (g["dataset"], g["label"]))
        check(g["rec6"] == rec6, where + ": record 6 %s instead of %s" % (g["rec6"], rec6))
        check(g["rec7"] == [2, 1, load, step], where + ": record 7 %s" % g["rec7"])
        check(six(g["value"]) == six(value), where + ": step value %r" % g["value"])
        check(sorted(g["values"]) == sorted(values), where + ": entities %s instead of %s" %
              (sorted(g["values"]), sorted(values)))
        for k, want in values.items():
            options = want if isinstance(want, list) and want and isinstance(want[0], list) else [want]
            have = [six(x) for x in g["values"].get(k, [])]
            if not any(have == [six(x) for x in np.atleast_1d(o)] for o in options):
                check(False, where + ": entity %d carries %s instead of %s" % (k, have, options))
                break




def main(work):
    for name, writer in (("res3d", write_3d), ("res2d", write_2d)):
        expected = writer(os.path.join(work, name + ".vrt"))
        r = run_convert(work, name + ".vrt", name + ".unv")
        check(r.returncode == 0, name + ": convert failed\n" + r.stdout[-1500:] + r.stderr[-1500:])
        if r.returncode == 0:
            compare(name, uf.results(os.path.join(work, "results_unv", name + ".unv")), expected)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) > 1:
        os.makedirs(sys.argv[1], exist_ok=True)
        sys.exit(main(sys.argv[1]))
    with tempfile.TemporaryDirectory() as work:
        sys.exit(main(work))
