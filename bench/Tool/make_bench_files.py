#!/usr/bin/python3
"""Writes a reference and a perturbed simulation file for the tool benchmark.

The mesh is a box of nx x ny x nz nodes cut into HEXA8 elements, all in one
region "domain". One transient sequence step holds a nodal result over a few
steps: the three-component "mechDisplacement", or with --scalar the one-value
"heatTemperature". The file under test equals the reference except that every
result value is scaled by (1 + delta * u) with u uniform in [-1, 1] (with
--one only the first value of the last step), so that both comparison tools
find every value within a tolerance larger than delta and still have to read
and compare all of them.

Numeric datasets of at least 65536 bytes are stored as the simulation
writer stores them: one chunk spanning the dataset, shuffle and deflate at
the given level (0 writes everything contiguous).
"""

import argparse
import sys

import h5py
import numpy as np

ELEMENT_TYPE_NAMES = [
    "UNDEF", "POINT", "LINE2", "LINE3", "TRIA3", "TRIA6", "QUAD4", "QUAD8",
    "QUAD9", "TET4", "TET10", "HEXA8", "HEXA20", "HEXA27", "PYRA5", "PYRA13",
    "WEDGE6", "WEDGE15", "WEDGE18", "PYRA14", "POLYGON", "POLYHEDRON",
]
HEXA8 = 11
COMPRESS_MIN_BYTES = 65536
VLEN_ASCII = h5py.string_dtype("ascii")


def uint_attr(group, name, value):
    group.attrs.create(name, np.array([value], dtype=np.uint32))


def int_attr(group, name, value):
    group.attrs.create(name, np.array([value], dtype=np.int32))


def double_attr(group, name, value):
    group.attrs.create(name, np.array([value], dtype=np.float64))


def string_attr(group, name, text):
    group.attrs.create(name, text, dtype=VLEN_ASCII)


def numeric_dataset(group, name, data, level):
    data = np.ascontiguousarray(data)
    if level >= 1 and data.nbytes >= COMPRESS_MIN_BYTES:
        group.create_dataset(name, data=data, chunks=data.shape, shuffle=True,
                             compression="gzip", compression_opts=level)
    else:
        group.create_dataset(name, data=data)


def string_array(group, name, texts):
    group.create_dataset(name, data=np.array(texts, dtype=object), dtype=VLEN_ASCII)


def extendible(group, name, data, dtype, chunk):
    group.create_dataset(name, data=np.asarray(data, dtype=dtype), maxshape=(None,),
                         chunks=(chunk,))


def box_mesh(nx, ny, nz):
    """Node coordinates (N x 3) and HEXA8 connectivity (E x 8, 1-based)."""
    i, j, k = np.meshgrid(np.arange(nx), np.arange(ny), np.arange(nz), indexing="ij")
    # Node number n = i + nx*(j + ny*k) + 1: order the axes so that i runs fastest.
    coords = np.stack([a.transpose(2, 1, 0).ravel() for a in (i, j, k)], axis=1)
    coords = coords.astype(np.float64) / max(nx - 1, ny - 1, nz - 1)

    def node(a, b, c):
        return (a + nx * (b + ny * c) + 1).astype(np.uint32)

    ei, ej, ek = np.meshgrid(np.arange(nx - 1), np.arange(ny - 1), np.arange(nz - 1),
                             indexing="ij")
    ei, ej, ek = (a.transpose(2, 1, 0).ravel() for a in (ei, ej, ek))
    corners = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0),
               (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
    conn = np.stack([node(ei + a, ej + b, ek + c) for a, b, c in corners], axis=1)
    return coords, conn


def temperature(coords, step):
    x, y, z = coords[:, 0], coords[:, 1], coords[:, 2]
    return (np.sin(3.0 * x + float(step)) * (1.0 + y) + z + 2.0)[:, None]


def displacement(coords, step):
    x, y, z = coords[:, 0], coords[:, 1], coords[:, 2]
    s = float(step)
    return np.stack([np.sin(3.0 * x + s) * (1.0 + y),
                     np.cos(2.0 * y - s) * (1.0 + z),
                     np.sin(x * y * z + 0.5 * s) + 2.0], axis=1)


def write_mesh(f, coords, conn, level):
    mesh = f.create_group("Mesh")
    uint_attr(mesh, "Dimension", 3)
    nodes = mesh.create_group("Nodes")
    uint_attr(nodes, "NumNodes", coords.shape[0])
    numeric_dataset(nodes, "Coordinates", coords, level)

    num_elems = conn.shape[0]
    elems = mesh.create_group("Elements")
    uint_attr(elems, "NumElems", num_elems)
    int_attr(elems, "QuadraticElems", 0)
    uint_attr(elems, "Num1DElems", 0)
    uint_attr(elems, "Num2DElems", 0)
    uint_attr(elems, "Num3DElems", num_elems)
    for code, name in enumerate(ELEMENT_TYPE_NAMES):
        uint_attr(elems, "Num_" + name, num_elems if code == HEXA8 else 0)
    numeric_dataset(elems, "Types", np.full(num_elems, HEXA8, dtype=np.int32), level)
    numeric_dataset(elems, "Connectivity", conn, level)

    region = mesh.create_group("Regions").create_group("domain")
    uint_attr(region, "Dimension", 3)
    numeric_dataset(region, "Nodes", np.arange(1, coords.shape[0] + 1, dtype=np.uint32), level)
    numeric_dataset(region, "Elements", np.arange(1, num_elems + 1, dtype=np.int32), level)
    mesh.create_group("Groups")


def write_file_info(f):
    info = f.create_group("FileInfo")
    string_array(info, "Version", ["0.9"])
    string_array(info, "Date", ["2026-Dec-21 12:00:00"])
    string_array(info, "Creator", ["benchmark generator"])
    numeric_dataset(info, "Content", np.array([1, 2], dtype=np.int32), 0)
    f.create_group("UserData")


def write_results(f, coords, steps, level, delta, seed, scalar, one):
    mesh_results = f.create_group("Results").create_group("Mesh")
    int_attr(mesh_results, "ExternalFiles", 0)
    ms = mesh_results.create_group("MultiStep_1")
    step_values = [0.001 * s for s in range(1, steps + 1)]
    string_attr(ms, "AnalysisType", "transient")
    uint_attr(ms, "LastStepNum", steps)
    double_attr(ms, "LastStepValue", step_values[-1])

    name = "heatTemperature" if scalar else "mechDisplacement"
    desc = ms.create_group("ResultDescription").create_group(name)
    numeric_dataset(desc, "DefinedOn", np.array([1], dtype=np.uint32), 0)
    string_array(desc, "EntityNames", ["domain"])
    numeric_dataset(desc, "NumDOFs", np.array([1 if scalar else 3], dtype=np.uint32), 0)
    string_array(desc, "DOFNames", ["-"] if scalar else ["x", "y", "z"])
    numeric_dataset(desc, "EntryType", np.array([1 if scalar else 3], dtype=np.uint32), 0)
    string_array(desc, "Unit", ["K"] if scalar else ["m"])
    extendible(desc, "StepNumbers", range(1, steps + 1), np.uint32, 256)
    extendible(desc, "StepValues", step_values, np.float64, 128)

    rng = np.random.default_rng(seed)
    for s in range(1, steps + 1):
        group = ms.create_group("Step_%d" % s)
        double_attr(group, "StepValue", step_values[s - 1])
        values = temperature(coords, s) if scalar else displacement(coords, s)
        if delta != 0.0 and not one:
            values *= 1.0 + delta * rng.uniform(-1.0, 1.0, size=values.shape)
        elif delta != 0.0 and s == steps:
            values[0, 0] *= 1.0 + delta
        target = group.create_group(name + "/domain/Nodes")
        numeric_dataset(target, "Real", values, level)


def write_file(path, coords, conn, steps, level, delta, seed, scalar, one):
    with h5py.File(path, "w", libver=("v110", "v110")) as f:
        write_mesh(f, coords, conn, level)
        write_file_info(f)
        write_results(f, coords, steps, level, delta, seed, scalar, one)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("ref")
    parser.add_argument("test")
    parser.add_argument("--nodes", type=int, nargs=3, default=[100, 100, 100],
                        metavar=("NX", "NY", "NZ"), help="nodes per box edge")
    parser.add_argument("--steps", type=int, default=3)
    parser.add_argument("--delta", type=float, default=1e-9,
                        help="relative perturbation of the file under test")
    parser.add_argument("--level", type=int, default=1, help="deflate level, 0 = contiguous")
    parser.add_argument("--seed", type=int, default=20261221)
    parser.add_argument("--scalar", action="store_true", help="a one-value nodal result")
    parser.add_argument("--one", action="store_true", help="perturb a single value only")
    args = parser.parse_args()
    if min(args.nodes) < 2 or args.steps < 1:
        sys.exit("need at least 2 nodes per edge and one step")

    coords, conn = box_mesh(*args.nodes)
    write_file(args.ref, coords, conn, args.steps, args.level, 0.0, args.seed, args.scalar,
               args.one)
    write_file(args.test, coords, conn, args.steps, args.level, args.delta, args.seed,
               args.scalar, args.one)
    dofs = 1 if args.scalar else 3
    print("nodes %d, elements %d, result values per file %d (%d DOFs x %d steps)"
          % (coords.shape[0], conn.shape[0], coords.shape[0] * dofs * args.steps, dofs,
             args.steps))


if __name__ == "__main__":
    main()
